SELECT * FROM (
select rowid, name from s.t where id = 1
)
/* Clausula WHERE */