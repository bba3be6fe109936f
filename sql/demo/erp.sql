-- Sample ERP data for the demo: one store, its production settings, customers already linked
-- to online accounts, and one customer deactivated in the ERP whose state is to go online.

INSERT INTO parametros (codigo, cidade, uf, dinheiro, cartao_avista, deposito, duplicata, site,
  fantasia, fone, naocontrolacomanda, lancaprodutoindividual, databaseatendimento,
  tipoatendimento, empresa, tempoestimado, tempoestimadoentrega, google_chavenotificacao)
VALUES (10, 'Curitiba', 'PR', 1, 3, 4, 7, 'pizzariabellanapoli.com.br', 'Pizzaria Bella Napoli',
  '(41) 3333-4444', 0, 1, CURDATE(), 2, 1, '30 min', '50 min', 'chave-demo');

INSERT INTO parametros_producao (empresa, utilizaqrcode, modelo_sabor, modelo_borda,
  modelo_tamanho, modelo_adicional, utilizapagamentoapp, ematendimento, bloqueiapagmentoonline,
  marca_pizza, marca_calzone, grupo_bebida, grupo_outros, balcao_naoimprime)
VALUES (1, 'S', 1, 2, 3, 4, 'S', 'S', 'N', 5, 6, 7, 8, 9);

-- Drinks are served at counter 9, which does not print: they count as handed over at once.
INSERT INTO prodatendbalcao (produto, balcao) VALUES (501, 9), (101, 1), (102, 1);

INSERT INTO cliente (codigo, opcao, id_internet, cpf, razao, fantasia, fone1, ativo, empresa,
  sincronizado, endereco, numero, bairro, cidade)
VALUES
  (1, 'CLIENTE', 7, '111.222.333-44', 'MARIA OLIVEIRA', 'MARIA OLIVEIRA', '41999990001', 'S', 1,
   '1', 'RUA VELHA', '1', 1, 1),
  (2, 'CLIENTE', 8, '222.333.444-55', 'JOAO PEREIRA', 'JOAO PEREIRA', '41999990002', 'S', 1,
   '1', NULL, NULL, NULL, NULL),
  (3, 'CLIENTE', NULL, '333.444.555-66', 'ANA SOUZA', 'ANA SOUZA', '41999990003', 'S', 1,
   '1', NULL, NULL, NULL, NULL),
  (4, 'CLIENTE', 9, '444.555.666-77', 'CARLOS LIMA', 'CARLOS LIMA', '41999990004', 'N', 1,
   'N', NULL, NULL, NULL, NULL);
