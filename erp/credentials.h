// The credentials compiled into the program and known to the stand-in ERP
// database: the service user the program logs on as, and the role (with its
// own password) that its session set-up enables. One definition, shared by
// the program and by corvanta-erpdb, which creates the user and the role.
#pragma once

namespace erp {

// The service user; no privilege of its own on the ERP schemas.
inline constexpr char kServiceUser[] = "corvanta$SVCS";
// 30 characters, upper-case letters and digits.
inline constexpr char kServicePassword[] = "U9P3J2CY4TEF91NFRQND69ALVP4RJI";

// The role that grants the program's access; granted to the service user but
// not enabled at logon ("SET ROLE VARKO_USER IDENTIFIED BY <password>").
inline constexpr char kRole[] = "VARKO_USER";
// 29 characters, upper-case letters and digits.
inline constexpr char kRolePassword[] = "J6KGSQUI08Z3ZZ614YTO7KH0B6919";

}  // namespace erp
