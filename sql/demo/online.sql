-- Sample online-ordering data for the demo: accounts, two new sign-ups, and three orders.

INSERT INTO usuario (codigo, sincronizado, nome, cpf, telefone, email, data, ativo, cod, token)
VALUES
  (7, 'S', 'Maria Oliveira', '111.222.333-44', '41999990001', 'maria@example.com', '2026-01-10', 'S', 1, 'tok-7'),
  (8, 'S', 'João Pereira', '222.333.444-55', '41999990002', 'joao@example.com', '2026-02-11', 'S', 2, 'tok-8'),
  (9, 'S', 'Carlos Lima', '444.555.666-77', '41999990004', 'carlos@example.com', '2026-03-12', 'S', 4, 'tok-9'),
  -- A new sign-up with an accented name, and one whose CPF matches the ERP's Ana Souza.
  (20, 'N', 'Conceição d''Ávila', '555.666.777-88', '41988887777', 'conceicao@example.com', CURDATE(), 'S', NULL, 'tok-20'),
  (21, 'N', 'Ana Souza', '33344455566', '41988886666', 'ana@example.com', CURDATE(), 'S', NULL, 'tok-21');

INSERT INTO enderecos (codigo, rua, numero, cep, complemento, cidade, bairro) VALUES
  (70, 'Rua São João', '123', '80010-000', 'Apto 4º andar', 4106902, 12),
  (80, 'Avenida Sete de Setembro', '2500', '80230-000', 'Casa dos fundos', 4106902, 15),
  (90, 'Rua Conceição', '77', '80020-000', '', 4106902, 3);

-- Order 1001 (Maria): two pizzas and a drink, delivered, paid by card and app credit.
-- Order 1002 (João): one pizza to be picked up, paying with 100.00 in cash.
-- Order 1003 (the new sign-up Conceição): one calzone, delivered.
INSERT INTO items_atendimento (codigo, mesa, produto, nomeproduto, usuario, valor, data,
  hora_pedido, cod, status, tipo, quantidade, total, obs, sabor1, sabor2, borda1, adicional,
  sincronizado, endereco, forma_pagto, vembuscar, troco, taxaentrega, obs_pedido, envianota,
  pedidopago)
VALUES
  (11, 0, 101, 'Pizza Margherita G', 7, 54.90, CURDATE(), '19:05:09', 1001, 'A', 'P', 1, 54.90,
   'sem cebola', 1, 0, 2, 0, 'N', 70, 3, 'N', 0, 7.50, 'Interfone quebrado: ligar ao chegar', 'S', 'S'),
  (12, 0, 102, 'Pizza Calabresa M', 7, 42.00, CURDATE(), '19:05:09', 1001, 'A', 'P', 1, 42.00,
   'borda "recheada"', 3, 4, 1, 6.00, 'N', 70, 3, 'N', 0, 7.50, 'Interfone quebrado: ligar ao chegar', 'S', 'S'),
  (13, 0, 501, 'Refrigerante 2L', 7, 12.00, CURDATE(), '19:05:09', 1001, 'A', 'B', 1, 12.00,
   '', 0, 0, 0, 0, 'N', 70, 3, 'N', 0, 7.50, 'Interfone quebrado: ligar ao chegar', 'S', 'S'),
  (14, 0, 101, 'Pizza Margherita G', 8, 54.90, CURDATE(), '19:12:30', 1002, 'A', 'P', 1, 54.90,
   '', 1, 0, 0, 0, 'N', 80, 1, 'S', 100.00, 0, 'Retiro no balcão', 'N', 'N'),
  (15, 0, 103, 'Calzone de Frango', 20, 39.50, CURDATE(), '19:20:00', 1003, 'A', 'C', 1, 39.50,
   '', 5, 0, 0, 0, 'N', 90, 1, 'N', 0, 6.00, '', 'N', 'N');

-- Order 1001's first item was paid in two parts: it appears twice in the selection.
INSERT INTO pagamento (pedido, id_pagamento) VALUES (11, 'cartao-1'), (11, 'credito-app-2');
