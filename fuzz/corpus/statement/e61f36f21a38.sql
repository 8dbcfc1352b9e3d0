select 'V' tipo_registro
,varko.so_numero(c.cgc) cnpj_cliente
,substr(c.razao_social,1,60) razao_social
,substr(c.nome_fantazia,1,60) nome_fantasia
,'BRA' pais
,null regiao
,c.uf estado
,c.cidade
,c.bairro
,c.endereco||' '||c.numero endereco
,null grupo_rede
,null classificacao_cliente
,r.razao_social nome_representante
,r.codigo_representante
,to_char(c.data_cadastro,'YYYYMMDD') data_cadastro
,varko.so_numero(nf.cep_dest) cep
,substr(c.contato,1,60) contato
,'A' status