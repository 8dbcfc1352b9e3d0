SELECT * FROM (
select c.codigo_cliente, c.razao_social nome from varko_fin.cliente c
)
/* Clausula WHERE */
WHERE Upper("NOME") LIKE '%LOJA%' 
/* Clausula ORDER BY */
ORDER BY "NOME"