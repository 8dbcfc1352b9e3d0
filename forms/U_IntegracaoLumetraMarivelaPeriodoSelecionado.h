// The period dialog of the interactive run: the operator picks the initial
// and final dates and whether the sell-out summary is wanted, confirms, and
// the dialog runs one export run for vCodigoEmpresa, then closes.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <cstdint>
#include <functional>

#include "extract/U_IntegracaoLumetraDataModule.h"
#include "forms/C_Single_FormXE.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/date_edit.h"

class TF_IntegracaoLumetraMarivelaPeriodoSelecionado : public TCF_Single_FormXE {
  Q_OBJECT

 public:
  // One export run, with the arguments of gerar_arquivos; returns the number
  // of companies whose files failed.
  using ExportRun = std::function<std::size_t(std::int32_t codigo_empresa, rtl::DateTime data_inicial,
                                              rtl::DateTime data_final, bool Automatico, bool GerarResumo)>;

  explicit TF_IntegracaoLumetraMarivelaPeriodoSelecionado(QWidget* parent = nullptr);

  ui::SpeedButton* b_cancelar;
  QWidget* ToolButton1;
  QLabel* Label1;
  ui::DateEdit* cxDateEditInicial;
  QLabel* Label2;
  ui::DateEdit* cxDateEditFinal;
  QCheckBox* ChckBxResumoVendas;
  // The export run's progress (company n of N, the file being written);
  // empty while no run goes on.
  QLabel* LabelProgresso;

  std::int32_t vCodigoEmpresa = 0;
  bool v_confirmar = false;
  // The companies whose files failed in the export run started here.
  std::size_t vEmpresasComFalha = 0;

  // The export run that Generate starts: by default a data module created
  // for the run and freed after it, its progress shown in LabelProgresso.
  // Tests put their own here.
  ExportRun gerarArquivos;

  // Both dates today.
  void FormShow();
  // Generate: refuses a date typed into the focused edit that is no date,
  // checks the period, asks for confirmation, runs the export and closes
  // once the run has returned.
  void B_SairClick() override;
  void b_cancelarClick();
  // Shows where the export run stands, painted at once: the run holds the
  // main thread, so no event loop would paint it.
  void mostrarProgresso(const TF_IntegracaoLumetraDataModule::Progresso& progresso);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void swapDateFocus();
  bool refuseInvalidTypedDate();
};
