#include "forms/U_IntegracaoLumetraMarivelaPeriodoSelecionado.h"

#include <QLineEdit>

#include "platform/ui/error_display.h"
#include "platform/ui/messages.h"

namespace {

// Places a label at `left`, `top`; a caption wider than the space up to
// `right` is moved left so that it ends there instead of being clipped.
void placeLabel(QLabel* label, int left, int top, int right) {
  label->adjustSize();
  label->move(std::min(left, right - label->width()), top);
}

// A date edit named by its label: the label points at it, and a screen
// reader says the label's caption for it.
ui::DateEdit* makeDateEdit(const QString& name, QLabel* label, int left, int top, QWidget* parent) {
  auto* edit = new ui::DateEdit(parent);
  edit->setObjectName(name);
  edit->setGeometry(left, top, 121, 21);
  label->setBuddy(edit);
  edit->setAccessibleName(label->text());
  edit->lineEdit()->setAccessibleName(label->text());
  return edit;
}

}  // namespace

TF_IntegracaoLumetraMarivelaPeriodoSelecionado::TF_IntegracaoLumetraMarivelaPeriodoSelecionado(QWidget* parent)
    : TCF_Single_FormXE(parent) {
  gerarArquivos = [this](std::int32_t codigo_empresa, rtl::DateTime data_inicial, rtl::DateTime data_final,
                         bool Automatico, bool GerarResumo) {
    TF_IntegracaoLumetraDataModule module;
    module.OnProgresso = [this](const TF_IntegracaoLumetraDataModule::Progresso& p) { mostrarProgresso(p); };
    module.gerar_arquivos(codigo_empresa, data_inicial, data_final, Automatico, GerarResumo);
    return module.falhas().size();
  };
  setWindowTitle(QStringLiteral("Console Integração Lumetra - Marivela - Período"));
  setClientSize(431, 197);

  B_Sair->setText(QStringLiteral("&Gerar"));
  b_cancelar = new ui::SpeedButton(QStringLiteral("b_cancelar"), QStringLiteral("&Cancelar"), 65);
  b_cancelar->setToolTip(QStringLiteral("Fechar a janela"));
  Panel_ToolBar->addItem(b_cancelar);
  ToolButton1 = ui::makeToolSeparator(QStringLiteral("ToolButton1"), 8);
  Panel_ToolBar->addItem(ToolButton1);
  connect(b_cancelar, &QToolButton::clicked, this, [this] { ui::runHandler([this] { b_cancelarClick(); }); });

  Label1 = new QLabel(QStringLiteral("Data Inicial"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  placeLabel(Label1, 32, 75, 89);
  cxDateEditInicial = makeDateEdit(QStringLiteral("cxDateEditInicial"), Label1, 93, 72, this);
  Label2 = new QLabel(QStringLiteral("Data Final"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  placeLabel(Label2, 38, 107, 89);
  cxDateEditFinal = makeDateEdit(QStringLiteral("cxDateEditFinal"), Label2, 93, 101, this);
  ChckBxResumoVendas = new QCheckBox(QStringLiteral("Gerar Resumo das Movimentações de Saída (Sell Out)"), this);
  ChckBxResumoVendas->setObjectName(QStringLiteral("ChckBxResumoVendas"));
  ChckBxResumoVendas->setGeometry(93, 128, 284, 26);
  ChckBxResumoVendas->adjustSize();
  ChckBxResumoVendas->resize(std::max(284, ChckBxResumoVendas->width()), 26);

  LabelProgresso = new QLabel(this);
  LabelProgresso->setObjectName(QStringLiteral("LabelProgresso"));
  LabelProgresso->setGeometry(32, 158, 391, 34);

  setTabOrder(cxDateEditInicial, cxDateEditFinal);
  setTabOrder(cxDateEditFinal, ChckBxResumoVendas);
}

void TF_IntegracaoLumetraMarivelaPeriodoSelecionado::showEvent(QShowEvent* event) {
  TCF_Single_FormXE::showEvent(event);
  FormShow();
  cxDateEditInicial->setFocus(Qt::ActiveWindowFocusReason);
}

void TF_IntegracaoLumetraMarivelaPeriodoSelecionado::FormShow() {
  cxDateEditInicial->setDate(rtl::today());
  cxDateEditFinal->setDate(rtl::today());
}

void TF_IntegracaoLumetraMarivelaPeriodoSelecionado::b_cancelarClick() {
  v_confirmar = false;
  close();
}

// The edit that loses the focus takes over the text typed into it, so both
// dates are current before they are read.
void TF_IntegracaoLumetraMarivelaPeriodoSelecionado::swapDateFocus() {
  if (cxDateEditInicial->lineEdit()->hasFocus())
    cxDateEditFinal->setFocus(Qt::OtherFocusReason);
  else if (cxDateEditFinal->lineEdit()->hasFocus())
    cxDateEditInicial->setFocus(Qt::OtherFocusReason);
}

// Text typed into the focused edit that is no date: the operator is told
// which field holds it and goes back there; nothing runs.
bool TF_IntegracaoLumetraMarivelaPeriodoSelecionado::refuseInvalidTypedDate() {
  for (ui::DateEdit* edit : {cxDateEditInicial, cxDateEditFinal}) {
    if (!edit->lineEdit()->hasFocus() || edit->textIsDate()) continue;
    const QLabel* label = edit == cxDateEditInicial ? Label1 : Label2;
    ui::messageBoxes().warning("Atenção! " + label->text().toStdString() + " inválida: " +
                               edit->lineEdit()->text().trimmed().toStdString());
    edit->setFocus(Qt::OtherFocusReason);
    return true;
  }
  return false;
}

void TF_IntegracaoLumetraMarivelaPeriodoSelecionado::B_SairClick() {
  if (refuseInvalidTypedDate()) {
    v_confirmar = false;
    return;
  }
  v_confirmar = true;
  swapDateFocus();
  if (!(cxDateEditFinal->date() >= cxDateEditInicial->date())) {
    ui::messageBoxes().warning("Atenção! Data Inicial não pode ser maior que a Data Final!");
    v_confirmar = false;
    return;
  }
  if (!ui::messageBoxes().confirm("Confirma a Geração dos Arquivos Lumetra/Marivela ?")) return;
  struct ClearProgress {
    QLabel* label;
    ~ClearProgress() { label->clear(); }
  } clearProgress{LabelProgresso};
  // On a display without a window manager (the browser's virtual display)
  // the confirmation just closed leaves its image on the tool band, and no
  // repaint of the dialog reaches the band while the run holds the main
  // thread; showing the band anew does.
  Panel_ToolBar->hide();
  Panel_ToolBar->show();
  vEmpresasComFalha = gerarArquivos(vCodigoEmpresa, cxDateEditInicial->date(), cxDateEditFinal->date(), false,
                                    ChckBxResumoVendas->isChecked());
  close();
}

void TF_IntegracaoLumetraMarivelaPeriodoSelecionado::mostrarProgresso(
    const TF_IntegracaoLumetraDataModule::Progresso& progresso) {
  LabelProgresso->setText(QStringLiteral("Exportando a empresa %1 de %2 (código %3)\nGravando %4")
                              .arg(progresso.empresa)
                              .arg(progresso.empresas)
                              .arg(progresso.codigo_empresa)
                              .arg(QString::fromStdString(progresso.arquivo)));
  // The whole dialog: without a window manager the confirmation closed just
  // before leaves its image on the dialog until the dialog paints over it.
  repaint();
}
