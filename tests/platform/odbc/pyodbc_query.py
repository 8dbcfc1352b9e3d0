"""Runs a query through pyodbc, a client we did not write, and prints its
rows with the fields joined by "|": the DSN, user, password, a statement to
run first and the query's file come as arguments; the query's parameters
are a date and a number."""
import datetime
import sys

import pyodbc

dsn, user, password, first, query_file = sys.argv[1:6]
connection = pyodbc.connect("DSN=%s;UID=%s;PWD=%s" % (dsn, user, password), autocommit=True)
cursor = connection.cursor()
cursor.execute(first)
with open(query_file, encoding="utf-8") as f:
    cursor.execute(f.read(), datetime.date(2024, 5, 31), 0)
for row in cursor.fetchall():
    print("|".join(str(value) for value in row))
