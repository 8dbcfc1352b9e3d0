// The unattended run: yesterday for every taking-part company and, when the
// configuration asks for it, first the days the scheduler missed. A day is
// missed by a company when no history row of that company covers it
// without an error message; days before the company's first history row
// are not its days. Each missed day runs on its own, oldest first, as an
// unattended run of that one day for that company.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/datetime.h"

// One company's day that an unattended run writes.
struct DiaDeEmpresa {
  rtl::DateTime dia;
  std::int32_t empresa;
  auto operator<=>(const DiaDeEmpresa&) const = default;
};

// A company's day whose files failed, with its history row's message.
struct FalhaDoDia {
  rtl::DateTime dia;
  std::int32_t empresa;
  std::string mensagem;
};

// The days among the `recuperarDias` days before `ontem` that the
// taking-part companies missed, oldest first, by company within a day.
std::vector<DiaDeEmpresa> dias_a_recuperar(rtl::DateTime ontem, int recuperarDias);

// The missed days (none when `recuperarDias` is 0), then `ontem` for every
// taking-part company, each an export run with Automatico true and no
// summary. Returns the company-days that failed, in the order they ran.
std::vector<FalhaDoDia> gerar_arquivos_agendados(rtl::DateTime ontem, int recuperarDias);
