// The extract data module: the named queries of the export run and the run
// itself, gerar_arquivos, which writes each taking-part company's extract
// files and history row. Lives for one export run; its queries run on
// Global_Library's main connection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/data.h"
#include "platform/rtl/datetime.h"

class TF_IntegracaoLumetraDataModule {
 public:
  TF_IntegracaoLumetraDataModule();

  // One export run: company 0 means every taking-part company. With
  // Automatico false the run ends with a message box.
  void gerar_arquivos(std::int32_t codigo_empresa, rtl::DateTime data_inicial,
                      rtl::DateTime data_final, bool Automatico, bool GerarResumo);
};
