select 'V' tipo_registro
,varko.so_numero(e.cgc) cnpj_empresa
,substr(e.razao_social,1,60) descricao_empresa
,e.uf
,substr(e.cidade,1,60) cidade
,substr(e.bairro,1,60) bairro
,varko.so_numero(e.cep) cep
,case when e.utiliza_integracao_lumetra = 1 then 'A' else 'I' end status
from varko_fis.empresa e
where e.codigo_empresa = :codigo_empresa
order by e.codigo_empresa