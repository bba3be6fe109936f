-- Online-ordering database: the tables the monitor reads and writes.
-- Re-runnable: every table is dropped first; the loader chooses the database.

DROP TABLE IF EXISTS parametros;
DROP TABLE IF EXISTS produtos;
DROP TABLE IF EXISTS taxa_entrega;
DROP TABLE IF EXISTS fotos;
DROP TABLE IF EXISTS usuario;
DROP TABLE IF EXISTS items_atendimento;
DROP TABLE IF EXISTS pagamento;
DROP TABLE IF EXISTS enderecos;

-- Published store settings, one row per store.
CREATE TABLE parametros (
  codigo                      INT          NOT NULL,
  ip                          VARCHAR(20)  DEFAULT NULL,
  url                         VARCHAR(100) DEFAULT NULL,
  fantasia                    VARCHAR(200) DEFAULT NULL,
  naocontrolacomanda          VARCHAR(1)   DEFAULT NULL,
  lancaprodutoindividual      VARCHAR(1)   DEFAULT NULL,
  databaseatendimento         DATE         DEFAULT NULL,
  modelo_sabor                INT          DEFAULT NULL,
  modelo_borda                INT          DEFAULT NULL,
  modelo_tamanho              INT          DEFAULT NULL,
  modelo_adicional            INT          DEFAULT NULL,
  marca_pizza                 INT          DEFAULT NULL,
  marca_calzone               INT          DEFAULT NULL,
  grupo_bebida                INT          DEFAULT NULL,
  grupo_outros                INT          DEFAULT NULL,
  utilizaqrcode               VARCHAR(1)   DEFAULT NULL,
  utilizapagamentoapp         VARCHAR(1)   DEFAULT NULL,
  tipoatendimento             VARCHAR(1)   DEFAULT NULL,
  forma_dinheiro              INT          DEFAULT NULL,
  forma_cartao                INT          DEFAULT NULL,
  forma_online                INT          DEFAULT NULL,
  forma_transferencia         INT          DEFAULT NULL,
  empresa                     INT          DEFAULT NULL,
  setor                       INT          DEFAULT NULL,
  usuario                     INT          DEFAULT NULL,
  bloqueiapagmentoonline      VARCHAR(1)   DEFAULT NULL,
  ematendimento               VARCHAR(1)   DEFAULT NULL,
  horario_atendimento_inicial TIME         DEFAULT NULL,
  horario_atendimento_final   TIME         DEFAULT NULL,
  tempoestimado               VARCHAR(45)  DEFAULT NULL,
  tempoestimadoentrega        VARCHAR(45)  DEFAULT NULL,
  ultima_atualizacao          DATETIME     DEFAULT NULL,
  fone                        VARCHAR(18)  DEFAULT NULL,
  google_chavenotificacao     VARCHAR(255) DEFAULT NULL,
  PRIMARY KEY (codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Published catalogue, one row per product and brand.
CREATE TABLE produtos (
  cod                INT          NOT NULL AUTO_INCREMENT,
  codigo             INT          NOT NULL,
  nome               VARCHAR(100) DEFAULT NULL,
  produto            INT          DEFAULT NULL,
  naocontrolanada    VARCHAR(1)   DEFAULT NULL,
  controlasabor      VARCHAR(1)   DEFAULT NULL,
  marca              INT          DEFAULT NULL,
  nomemarca          VARCHAR(150) DEFAULT NULL,
  modelo             INT          DEFAULT NULL,
  nomemodelo         VARCHAR(150) DEFAULT NULL,
  tamanho            VARCHAR(11)  DEFAULT NULL,
  valor1             DOUBLE       DEFAULT NULL,
  valor2             DOUBLE       DEFAULT NULL,
  valor3             DOUBLE       DEFAULT NULL,
  valor4             DOUBLE       DEFAULT NULL,
  descricao          VARCHAR(900) DEFAULT NULL,
  multiplo           INT          DEFAULT NULL,
  subgrupo           INT          DEFAULT NULL,
  descsubgrupo       VARCHAR(150) DEFAULT NULL,
  grupo              INT          DEFAULT NULL,
  descgrupo          VARCHAR(150) DEFAULT NULL,
  mostrarnainternet  VARCHAR(1)   DEFAULT NULL,
  imagem             LONGBLOB     DEFAULT NULL,
  ativo              VARCHAR(1)   DEFAULT 'S',
  ultima_atualizacao DATETIME     DEFAULT NULL,
  destaque_internet  VARCHAR(1)   DEFAULT NULL,
  PRIMARY KEY (cod),
  KEY idx_produtos_codigo_marca (codigo, marca)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Delivery fee per neighbourhood.
CREATE TABLE taxa_entrega (
  bairro             INT          NOT NULL,
  nome               VARCHAR(200) DEFAULT NULL,
  quadrante          INT          DEFAULT NULL,
  taxa               DOUBLE       DEFAULT NULL,
  ultima_atualizacao DATETIME     DEFAULT NULL,
  PRIMARY KEY (bairro)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Published photos.
CREATE TABLE fotos (
  codigo             INT          NOT NULL,
  data               DATE         DEFAULT NULL,
  cliente            INT          DEFAULT NULL,
  produto            INT          DEFAULT NULL,
  url                VARCHAR(255) DEFAULT NULL,
  sincronizado       VARCHAR(1)   DEFAULT NULL,
  ultima_atualizacao DATETIME     DEFAULT NULL,
  PRIMARY KEY (codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Customer accounts of the ordering site; sincronizado 'N' marks one to import.
CREATE TABLE usuario (
  codigo             INT          NOT NULL AUTO_INCREMENT,
  sincronizado       VARCHAR(1)   DEFAULT 'N',
  nome               VARCHAR(100) DEFAULT NULL,
  cpf                VARCHAR(20)  DEFAULT NULL,
  telefone           VARCHAR(20)  DEFAULT NULL,
  sexo               VARCHAR(1)   DEFAULT NULL,
  nascimento         DATE         DEFAULT NULL,
  email              VARCHAR(200) DEFAULT NULL,
  senha              VARCHAR(50)  DEFAULT NULL,
  concorda           VARCHAR(1)   DEFAULT NULL,
  data               DATE         DEFAULT NULL,
  card_id            VARCHAR(90)  DEFAULT NULL,
  ultimos_digitos    VARCHAR(10)  DEFAULT NULL,
  ativo              VARCHAR(1)   DEFAULT 'S',
  cod                INT          DEFAULT NULL,
  ultima_atualizacao DATETIME     DEFAULT NULL,
  token              VARCHAR(200) DEFAULT NULL,
  PRIMARY KEY (codigo),
  KEY idx_usuario_sincronizado (sincronizado)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Order items placed on the site, one row per item; the items of one order share cod.
CREATE TABLE items_atendimento (
  codigo             INT           NOT NULL AUTO_INCREMENT,
  mesa               INT           DEFAULT NULL,
  produto            INT           DEFAULT NULL,
  nomeproduto        VARCHAR(150)  DEFAULT NULL,
  usuario            INT           DEFAULT NULL,
  empresa            INT           DEFAULT NULL,
  valor              DOUBLE        DEFAULT NULL,
  data               DATE          DEFAULT NULL,
  hora_pedido        TIME          DEFAULT NULL,
  pedido             INT           DEFAULT NULL,
  cod                INT           DEFAULT NULL,
  status             VARCHAR(1)    DEFAULT NULL,
  tipo               VARCHAR(1)    DEFAULT NULL,
  pessoas            INT           DEFAULT NULL,
  setor              INT           DEFAULT NULL,
  impresso           INT           DEFAULT NULL,
  quantidade         INT           DEFAULT NULL,
  entregue           BIGINT        DEFAULT NULL,
  hora_entregue      TIME          DEFAULT NULL,
  producao           BIGINT        DEFAULT NULL,
  produzido          BIGINT        DEFAULT NULL,
  total              DOUBLE        DEFAULT NULL,
  obs                VARCHAR(500)  DEFAULT NULL,
  sabor1             INT           DEFAULT NULL,
  sabor2             INT           DEFAULT NULL,
  sabor3             INT           DEFAULT NULL,
  sabor4             INT           DEFAULT NULL,
  borda1             INT           DEFAULT NULL,
  borda2             INT           DEFAULT NULL,
  adicional          DOUBLE        DEFAULT NULL,
  adicionais         VARCHAR(100)  DEFAULT NULL,
  sincronizado       VARCHAR(1)    DEFAULT 'N',
  lugar              INT           DEFAULT NULL,
  endereco           INT           DEFAULT NULL,
  forma_pagto        INT           DEFAULT NULL,
  data_pedido        DATE          DEFAULT NULL,
  vembuscar          VARCHAR(1)    DEFAULT NULL,
  troco              DOUBLE        DEFAULT NULL,
  bandeira           VARCHAR(50)   DEFAULT NULL,
  taxaentrega        DOUBLE        DEFAULT NULL,
  tipoatendimento    INT           DEFAULT NULL,
  obs_pedido         VARCHAR(2000) DEFAULT NULL,
  envianota          VARCHAR(1)    DEFAULT NULL,
  pedidopago         VARCHAR(1)    DEFAULT NULL,
  ultima_atualizacao DATETIME      DEFAULT NULL,
  id_integracao      INT           DEFAULT NULL,
  PRIMARY KEY (codigo),
  KEY idx_items_atendimento_sincronizado (sincronizado),
  KEY idx_items_atendimento_cod (cod)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Payments of order items (pedido is the item's codigo).
CREATE TABLE pagamento (
  codigo       INT          NOT NULL AUTO_INCREMENT,
  pedido       INT          DEFAULT NULL,
  id_pagamento VARCHAR(100) DEFAULT NULL,
  PRIMARY KEY (codigo),
  KEY idx_pagamento_pedido (pedido)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Delivery addresses of orders.
CREATE TABLE enderecos (
  codigo      INT          NOT NULL AUTO_INCREMENT,
  rua         VARCHAR(200) DEFAULT NULL,
  numero      VARCHAR(20)  DEFAULT NULL,
  cep         VARCHAR(30)  DEFAULT NULL,
  complemento VARCHAR(200) DEFAULT NULL,
  cidade      INT          DEFAULT NULL,
  bairro      INT          DEFAULT NULL,
  PRIMARY KEY (codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
