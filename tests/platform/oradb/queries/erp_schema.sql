-- The stand-in ERP tables, keys and indexes the query texts run on.
create table varko_fis.empresa (
  codigo_empresa NUMBER(4),
  cgc VARCHAR2(18),
  razao_social VARCHAR2(100),
  uf CHAR(2),
  cidade VARCHAR2(100),
  bairro VARCHAR2(100),
  cep VARCHAR2(10),
  utiliza_integracao_lumetra NUMBER(1),
  integracao_lumetra_fornec NUMBER(8),
  integracao_lumetra_caminho VARCHAR2(255),
  primary key (codigo_empresa)
);
create table varko_mat.fornecedor (
  codigo_fornecedor NUMBER(8),
  cgc VARCHAR2(18),
  razao_social VARCHAR2(100),
  primary key (codigo_fornecedor)
);
create table varko_mat.material (
  codigo_material NUMBER(10),
  codigo_familia NUMBER(6),
  data_alteracao DATE,
  primary key (codigo_material)
);
create table varko_mat.familia (
  codigo_familia NUMBER(6),
  nome VARCHAR2(100),
  primary key (codigo_familia)
);
create table varko_mat.unidade_medida (
  codigo_unidade_medida NUMBER(4),
  descricao VARCHAR2(60),
  primary key (codigo_unidade_medida)
);
create table varko_mat.nota_saida (
  id_nota_fiscal NUMBER(12),
  codigo_cliente NUMBER(10),
  sequencial_categoria_pedido NUMBER(6),
  sequencial_pedido NUMBER(12),
  primary key (id_nota_fiscal)
);
create table varko_mat.nota_entrada (
  sequencial_nota_entrada NUMBER(12),
  id_nota_fiscal NUMBER(12),
  codigo_cliente NUMBER(10),
  sequencial_categoria_entrada NUMBER(6),
  primary key (sequencial_nota_entrada)
);
create table varko_mat.categoria_nota_entrada (
  sequencial_categoria_entrada NUMBER(6),
  descricao VARCHAR2(60),
  primary key (sequencial_categoria_entrada)
);
create table varko_mat.saldo_almoxarifado (
  codigo_material NUMBER(10),
  almoxarifado NUMBER(6),
  data_saldo DATE,
  quantidade NUMBER(15,4),
  primary key (codigo_material, almoxarifado, data_saldo)
);
create table varko_ven.produto (
  sequencial_produto NUMBER(10),
  codigo_produto VARCHAR2(20),
  descricao VARCHAR2(120),
  codigo_material NUMBER(10),
  codigo_unidade_medida NUMBER(4),
  primary key (sequencial_produto)
);
create table varko_ven.produto_lumetra (
  codigo_empresa NUMBER(4),
  sequencial_produto NUMBER(10),
  integracao_ativa NUMBER(1),
  primary key (codigo_empresa, sequencial_produto)
);
create table varko_ven.produto_ean (
  sequencial_produto NUMBER(10),
  codigo_empresa NUMBER(4),
  padrao VARCHAR2(2),
  codigo_ean VARCHAR2(14)
);
create table varko_ven.parametros (
  codigo_empresa NUMBER(4),
  almoxarifado_padrao NUMBER(6),
  primary key (codigo_empresa)
);
create table varko_ven.pedido (
  sequencial_pedido NUMBER(12),
  codigo_representante NUMBER(6),
  data_faturamento DATE,
  primary key (sequencial_pedido)
);
create table varko_ven.categoria_pedido (
  sequencial_categoria_pedido NUMBER(6),
  operacao CHAR(1),
  descricao VARCHAR2(60),
  primary key (sequencial_categoria_pedido)
);
create table varko_ven.boletim_ocorrencia_dev (
  sequencial_boletim NUMBER(12),
  sequencial_nota_entrada NUMBER(12),
  sequencial_pedido NUMBER(12),
  primary key (sequencial_boletim)
);
create table varko_ven.historico_lumetra (
  id_historico_lumetra NUMBER(12),
  data_integracao DATE,
  codigo_empresa NUMBER(4),
  data_inicial DATE,
  data_final DATE,
  automatico NUMBER(1),
  caminho_arquivos VARCHAR2(255),
  mensagem_integracao VARCHAR2(4000),
  primary key (id_historico_lumetra)
);
create table varko_nfe.nota_fiscal (
  id_nota_fiscal NUMBER(12),
  codigo_empresa NUMBER(4),
  numero_documento NUMBER(9),
  data_emissao DATE,
  situacao CHAR(1),
  cep_dest VARCHAR2(10),
  primary key (id_nota_fiscal)
);
create table varko_nfe.item_nota (
  id_item_nota NUMBER(12),
  id_nota_fiscal NUMBER(12),
  codigo_produto VARCHAR2(20),
  quantidade NUMBER(15,4),
  total_item NUMBER(15,4),
  cfop NUMBER(4),
  primary key (id_item_nota)
);
create table varko_fin.cliente (
  codigo_cliente NUMBER(10),
  cgc VARCHAR2(18),
  razao_social VARCHAR2(100),
  nome_fantazia VARCHAR2(100),
  tipo_pessoa CHAR(1),
  uf CHAR(2),
  cidade VARCHAR2(100),
  bairro VARCHAR2(100),
  endereco VARCHAR2(200),
  numero VARCHAR2(10),
  data_cadastro DATE,
  contato VARCHAR2(200),
  primary key (codigo_cliente)
);
create table varko_fin.representante (
  codigo_representante NUMBER(6),
  razao_social VARCHAR2(100),
  primary key (codigo_representante)
);
create table varko.config_varko (
  id_config NUMBER(4),
  nome_empresa_licenciada VARCHAR2(100),
  primary key (id_config)
);
create index varko_nfe.nota_fiscal_empresa_data on varko_nfe.nota_fiscal (codigo_empresa, data_emissao);
create index varko_nfe.item_nota_nota on varko_nfe.item_nota (id_nota_fiscal);
create index varko_ven.produto_codigo on varko_ven.produto (codigo_produto);
create index varko_ven.produto_ean_produto on varko_ven.produto_ean (sequencial_produto, codigo_empresa);
create index varko_mat.nota_saida_nota on varko_mat.nota_saida (id_nota_fiscal);
create index varko_mat.nota_entrada_nota on varko_mat.nota_entrada (id_nota_fiscal);
create index varko_ven.boletim_entrada on varko_ven.boletim_ocorrencia_dev (sequencial_nota_entrada);
create sequence varko_ven.sq_historico_lumetra start with 1 increment by 1;
