-- Local restaurant ERP database: the tables the monitor reads and writes.
-- Re-runnable: every table is dropped first; the loader chooses the database.

DROP TABLE IF EXISTS parametros;
DROP TABLE IF EXISTS parametros_producao;
DROP TABLE IF EXISTS produto;
DROP TABLE IF EXISTS tabela_preco;
DROP TABLE IF EXISTS items_tabela;
DROP TABLE IF EXISTS produtoatendimento;
DROP TABLE IF EXISTS marca;
DROP TABLE IF EXISTS modelo;
DROP TABLE IF EXISTS grupo;
DROP TABLE IF EXISTS subgrupo;
DROP TABLE IF EXISTS bairro;
DROP TABLE IF EXISTS quadrante;
DROP TABLE IF EXISTS fotos;
DROP TABLE IF EXISTS cliente;
DROP TABLE IF EXISTS items_atendimento;
DROP TABLE IF EXISTS prodatendbalcao;
DROP TABLE IF EXISTS numero_nota;
DROP TABLE IF EXISTS log_monitor;

-- Store settings, one row per company.
CREATE TABLE parametros (
  codigo                   INT          NOT NULL,
  cidade                   VARCHAR(50)  DEFAULT NULL,
  uf                       VARCHAR(2)   DEFAULT NULL,
  tabelapadrao             INT          DEFAULT NULL,
  dinheiro                 INT          DEFAULT NULL,
  boleto                   INT          DEFAULT NULL,
  cartao_avista            INT          DEFAULT NULL,
  deposito                 INT          DEFAULT NULL,
  duplicata                INT          DEFAULT NULL,
  condicao                 INT          DEFAULT NULL,
  historico_venda          INT          DEFAULT NULL,
  site                     VARCHAR(50)  DEFAULT NULL,
  fantasia                 VARCHAR(50)  DEFAULT NULL,
  fone                     VARCHAR(18)  DEFAULT NULL,
  naocontrolacomanda       SMALLINT     DEFAULT NULL,
  lancaprodutoindividual   SMALLINT     DEFAULT NULL,
  databaseatendimento      DATE         DEFAULT NULL,
  tipoatendimento          INT          DEFAULT NULL,
  empresa                  INT          DEFAULT NULL,
  naocontrolaentregabebida SMALLINT     DEFAULT NULL,
  tempoestimado            VARCHAR(45)  DEFAULT NULL,
  tempoestimadoentrega     VARCHAR(45)  DEFAULT NULL,
  google_chavenotificacao  VARCHAR(255) DEFAULT NULL,
  PRIMARY KEY (codigo),
  KEY idx_parametros_empresa (empresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Production settings of a company (pizza models, counters, online payment switches).
CREATE TABLE parametros_producao (
  empresa                INT        NOT NULL,
  utilizaqrcode          VARCHAR(1) DEFAULT NULL,
  modelo_sabor           INT        DEFAULT NULL,
  modelo_borda           INT        DEFAULT NULL,
  modelo_tamanho         INT        DEFAULT NULL,
  modelo_adicional       INT        DEFAULT NULL,
  utilizapagamentoapp    VARCHAR(1) DEFAULT NULL,
  ematendimento          VARCHAR(1) DEFAULT NULL,
  bloqueiapagmentoonline VARCHAR(1) DEFAULT NULL,
  marca_pizza            INT        DEFAULT NULL,
  marca_calzone          INT        DEFAULT NULL,
  grupo_bebida           INT        DEFAULT NULL,
  grupo_outros           INT        DEFAULT NULL,
  balcao_naoimprime      INT        DEFAULT NULL,
  PRIMARY KEY (empresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Product register; sincronizado 'N' marks a product to publish.
CREATE TABLE produto (
  codigo              INT          NOT NULL,
  nome                VARCHAR(250) DEFAULT NULL,
  controlasabor       VARCHAR(1)   DEFAULT 'N',
  marca               INT          DEFAULT NULL,
  modelo              INT          DEFAULT NULL,
  situa_tribut_cofins VARCHAR(20)  DEFAULT NULL,
  descricao           VARCHAR(250) DEFAULT NULL,
  multiplo            INT          DEFAULT NULL,
  grupo               INT          DEFAULT NULL,
  subgrupo            INT          DEFAULT NULL,
  ativo               VARCHAR(1)   DEFAULT 'S',
  destaque_internet   VARCHAR(1)   DEFAULT 'N',
  mostrarnainternet   VARCHAR(1)   DEFAULT 'S',
  sincronizado        VARCHAR(1)   DEFAULT 'N',
  PRIMARY KEY (codigo),
  KEY idx_produto_sincronizado (sincronizado)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Price tables, each for one brand and model.
CREATE TABLE tabela_preco (
  codigo INT        NOT NULL,
  marca  INT        DEFAULT NULL,
  modelo INT        DEFAULT NULL,
  ativa  VARCHAR(1) DEFAULT 'S',
  PRIMARY KEY (codigo),
  KEY idx_tabela_preco_modelo (modelo, marca)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Prices of a product in a price table; sincronizado 'N' marks a price to publish.
CREATE TABLE items_tabela (
  tabela        INT        NOT NULL,
  produto       INT        NOT NULL,
  valor         DOUBLE     DEFAULT NULL,
  valor_avista  DOUBLE     DEFAULT NULL,
  valor_atacado DOUBLE     DEFAULT NULL,
  valor_minimo  DOUBLE     DEFAULT NULL,
  sincronizado  VARCHAR(1) DEFAULT 'N',
  PRIMARY KEY (tabela, produto),
  KEY idx_items_tabela_produto (produto)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Service settings of a product.
CREATE TABLE produtoatendimento (
  produto         INT        NOT NULL,
  naocontrolanada VARCHAR(1) DEFAULT 'N',
  PRIMARY KEY (produto)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Brand register.
CREATE TABLE marca (
  codigo    INT         NOT NULL,
  descricao VARCHAR(50) DEFAULT NULL,
  PRIMARY KEY (codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Model register.
CREATE TABLE modelo (
  codigo    INT          NOT NULL,
  descricao VARCHAR(100) DEFAULT NULL,
  PRIMARY KEY (codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Product group register.
CREATE TABLE grupo (
  codigo    INT         NOT NULL,
  descricao VARCHAR(50) DEFAULT NULL,
  PRIMARY KEY (codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Product subgroup register.
CREATE TABLE subgrupo (
  codigo    INT         NOT NULL,
  descricao VARCHAR(50) DEFAULT NULL,
  PRIMARY KEY (codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Neighbourhoods served, each in a delivery zone; sincronizado 'N' marks one to publish.
CREATE TABLE bairro (
  codigo       INT          NOT NULL,
  nome         VARCHAR(100) DEFAULT NULL,
  quadrante    INT          DEFAULT NULL,
  sincronizado VARCHAR(1)   DEFAULT 'N',
  PRIMARY KEY (codigo),
  KEY idx_bairro_quadrante (quadrante)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Delivery zones and their fee; sincronizado 'N' republishes every neighbourhood of the zone.
CREATE TABLE quadrante (
  codigo       INT        NOT NULL,
  taxa         DOUBLE     DEFAULT NULL,
  sincronizado VARCHAR(1) DEFAULT 'N',
  PRIMARY KEY (codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Photos to publish online; sincronizado 'N' marks one to publish.
CREATE TABLE fotos (
  codigo       INT          NOT NULL,
  data         DATE         DEFAULT NULL,
  cliente      INT          DEFAULT NULL,
  produto      INT          DEFAULT NULL,
  url          VARCHAR(255) DEFAULT NULL,
  sincronizado VARCHAR(1)   DEFAULT 'N',
  PRIMARY KEY (codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Customer register (opcao 'CLIENTE'), linked to online accounts through id_internet.
CREATE TABLE cliente (
  codigo       INT          NOT NULL AUTO_INCREMENT,
  opcao        VARCHAR(20)  DEFAULT NULL,
  id_internet  INT          DEFAULT NULL,
  cpf          VARCHAR(14)  DEFAULT NULL,
  razao        VARCHAR(150) DEFAULT NULL,
  fantasia     VARCHAR(150) DEFAULT NULL,
  fone1        VARCHAR(20)  DEFAULT NULL,
  fone2        VARCHAR(20)  DEFAULT NULL,
  fax          VARCHAR(20)  DEFAULT NULL,
  email        VARCHAR(150) DEFAULT NULL,
  token        VARCHAR(200) DEFAULT NULL,
  empresa      INT          DEFAULT NULL,
  data         DATE         DEFAULT NULL,
  nascimento   DATE         DEFAULT NULL,
  ativo        VARCHAR(1)   DEFAULT 'S',
  tipo         INT          DEFAULT NULL,
  criador      INT          DEFAULT NULL,
  usuario      INT          DEFAULT NULL,
  consum_final VARCHAR(1)   DEFAULT NULL,
  origem       INT          DEFAULT NULL,
  simples      VARCHAR(1)   DEFAULT NULL,
  importado    VARCHAR(1)   DEFAULT NULL,
  observacao   VARCHAR(500) DEFAULT NULL,
  sincronizado VARCHAR(1)   DEFAULT 'N',
  endereco     VARCHAR(150) DEFAULT NULL,
  numero       VARCHAR(20)  DEFAULT NULL,
  complemento  VARCHAR(100) DEFAULT NULL,
  cep          VARCHAR(10)  DEFAULT NULL,
  bairro       INT          DEFAULT NULL,
  cidade       INT          DEFAULT NULL,
  PRIMARY KEY (codigo),
  KEY idx_cliente_id_internet (id_internet),
  KEY idx_cliente_cpf (cpf)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Order items, one row per item; the items of one order share cod.
CREATE TABLE items_atendimento (
  codigo            INT          NOT NULL AUTO_INCREMENT,
  data              DATE         DEFAULT NULL,
  produto           INT          DEFAULT NULL,
  pedido            INT          DEFAULT NULL,
  cliente           INT          DEFAULT NULL,
  usuario           INT          DEFAULT NULL,
  quantidade        INT          DEFAULT NULL,
  valor             DOUBLE       DEFAULT NULL,
  hora_pedido       TIME         DEFAULT NULL,
  hora_entregue     TIME         DEFAULT NULL,
  entregue          DOUBLE       DEFAULT NULL,
  producao          DOUBLE       DEFAULT NULL,
  total             DOUBLE       DEFAULT NULL,
  produzido         INT          DEFAULT NULL,
  status            VARCHAR(1)   DEFAULT NULL,
  pessoas           INT          DEFAULT NULL,
  obs               VARCHAR(250) DEFAULT NULL,
  obs_pedido        VARCHAR(500) DEFAULT NULL,
  setor             INT          DEFAULT NULL,
  empresa           INT          DEFAULT NULL,
  impresso          INT          DEFAULT NULL,
  mesa              INT          DEFAULT NULL,
  id_integracao     INT          DEFAULT NULL,
  nomeproduto       VARCHAR(150) DEFAULT NULL,
  tipo              VARCHAR(10)  DEFAULT NULL,
  sabor1            INT          DEFAULT NULL,
  sabor2            INT          DEFAULT NULL,
  sabor3            INT          DEFAULT NULL,
  sabor4            INT          DEFAULT NULL,
  borda1            INT          DEFAULT NULL,
  borda2            INT          DEFAULT NULL,
  comanda           INT          DEFAULT NULL,
  cod               INT          DEFAULT NULL,
  retirar           VARCHAR(100) DEFAULT NULL,
  desconto          DOUBLE       DEFAULT NULL,
  receber           DOUBLE       DEFAULT NULL,
  troco             DOUBLE       DEFAULT NULL,
  forma_pagto       INT          DEFAULT NULL,
  taxaentrega       DOUBLE       DEFAULT NULL,
  entregador        INT          DEFAULT NULL,
  envianota         VARCHAR(1)   DEFAULT NULL,
  vembuscar         VARCHAR(1)   DEFAULT NULL,
  adicional         DOUBLE       DEFAULT NULL,
  pedidopago        VARCHAR(1)   DEFAULT NULL,
  tela              VARCHAR(20)  DEFAULT NULL,
  tipoatendimento   INT          DEFAULT NULL,
  pedido_impresso   VARCHAR(1)   DEFAULT NULL,
  status_integracao VARCHAR(1)   DEFAULT NULL,
  data_entregar     DATE         DEFAULT NULL,
  hora_entregar     TIME         DEFAULT NULL,
  PRIMARY KEY (codigo),
  KEY idx_items_atendimento_cod (cod),
  KEY idx_items_atendimento_id_integracao (id_integracao),
  KEY idx_items_atendimento_status_integracao (status_integracao)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Serving counter of each product.
CREATE TABLE prodatendbalcao (
  produto INT NOT NULL,
  balcao  INT NOT NULL,
  PRIMARY KEY (produto, balcao)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Document numbers handed out, one row per number, tagged by type ('PEDIDO' for orders).
CREATE TABLE numero_nota (
  tipo   VARCHAR(20) NOT NULL,
  numero INT         NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (numero),
  KEY idx_numero_nota_tipo (tipo, numero)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The monitor's activity log, one row per line.
CREATE TABLE log_monitor (
  id        BIGINT        NOT NULL AUTO_INCREMENT,
  data      DATE          DEFAULT NULL,
  hora      TIME          DEFAULT NULL,
  monitor   VARCHAR(30)   DEFAULT NULL,
  descricao VARCHAR(2000) DEFAULT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
