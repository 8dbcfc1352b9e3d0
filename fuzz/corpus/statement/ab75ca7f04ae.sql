SELECT count(*) FROM (
select * from s.t
)
WHERE Upper("NAME") LIKE '%RUNO%'