#include "extract/agendamento.h"

#include <algorithm>
#include <map>

#include "extract/U_IntegracaoLumetraDataModule.h"
#include "platform/data/data.h"
#include "session/U_Global_Library.h"

namespace {

// The taking-part companies, with the first day of their first history row
// (null when they have none).
const char kEmpresas[] =
    "select e.codigo_empresa\n"
    "      ,(select trunc(min(h.data_inicial)) from varko_ven.historico_lumetra h\n"
    "         where h.codigo_empresa = e.codigo_empresa) primeiro_dia\n"
    "  from varko_fis.empresa e\n"
    " where exists (select 1 from varko_ven.produto_lumetra pn\n"
    "                where pn.codigo_empresa = e.codigo_empresa)\n"
    "order by e.codigo_empresa";

// The history rows without an error that reach into the days from :desde to
// :ate.
const char kDiasGravados[] =
    "select h.codigo_empresa, trunc(h.data_inicial) data_inicial, trunc(h.data_final) data_final\n"
    "  from varko_ven.historico_lumetra h\n"
    " where h.mensagem_integracao is null\n"
    "   and h.data_final >= :desde\n"
    "   and h.data_inicial <= :ate";

rtl::DateTime dayOf(const data::Field& field) { return rtl::DateTime{field.asFloat()}; }

}  // namespace

std::vector<DiaDeEmpresa> dias_a_recuperar(rtl::DateTime ontem, int recuperarDias) {
  std::vector<DiaDeEmpresa> dias;
  if (recuperarDias <= 0) return dias;
  const rtl::DateTime desde{ontem.days - recuperarDias};
  const rtl::DateTime ate{ontem.days - 1};

  // The days each company has written without an error.
  std::map<std::int32_t, std::vector<std::pair<rtl::DateTime, rtl::DateTime>>> gravados;
  data::Query historico(&Global_Library->DBXConnection);
  historico.setSqlText(kDiasGravados);
  historico.param("desde").setDate(desde);
  historico.param("ate").setDate(ate);
  for (historico.open(); !historico.eof(); historico.next())
    gravados[historico.fieldByName("codigo_empresa").asInteger()].emplace_back(
        dayOf(historico.fieldByName("data_inicial")), dayOf(historico.fieldByName("data_final")));
  historico.close();

  data::Query empresas(&Global_Library->DBXConnection);
  empresas.setSqlText(kEmpresas);
  for (empresas.open(); !empresas.eof(); empresas.next()) {
    if (empresas.fieldByName("primeiro_dia").isNull()) continue;  // never took part
    const std::int32_t empresa = empresas.fieldByName("codigo_empresa").asInteger();
    const rtl::DateTime primeiro = dayOf(empresas.fieldByName("primeiro_dia"));
    const auto& feitos = gravados[empresa];
    for (rtl::DateTime dia = std::max(desde, primeiro); dia <= ate; dia.days += 1) {
      const bool coberto = std::any_of(feitos.begin(), feitos.end(),
                                       [&](const auto& periodo) { return periodo.first <= dia && dia <= periodo.second; });
      if (!coberto) dias.push_back({dia, empresa});
    }
  }
  empresas.close();
  std::sort(dias.begin(), dias.end());
  return dias;
}

std::vector<FalhaDoDia> gerar_arquivos_agendados(rtl::DateTime ontem, int recuperarDias) {
  std::vector<FalhaDoDia> falhas;
  const auto exportar = [&](std::int32_t empresa, rtl::DateTime dia) {
    TF_IntegracaoLumetraDataModule module;
    module.gerar_arquivos(empresa, dia, dia, true, false);
    for (const TF_IntegracaoLumetraDataModule::Falha& falha : module.falhas())
      falhas.push_back({dia, falha.empresa, falha.mensagem});
  };
  for (const DiaDeEmpresa& perdido : dias_a_recuperar(ontem, recuperarDias)) exportar(perdido.empresa, perdido.dia);
  exportar(0, ontem);
  return falhas;
}
