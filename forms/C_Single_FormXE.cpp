#include "forms/C_Single_FormXE.h"

#include "platform/ui/error_display.h"

TCF_Single_FormXE::TCF_Single_FormXE(QWidget* parent) : TCF_Global_FormXE(parent) {
  setWindowTitle(QStringLiteral("<coloque um título aqui>"));

  B_Sair = new ui::SpeedButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), 65);
  B_Sair->setToolTip(QStringLiteral("Fechar a janela"));
  Panel_ToolBar->addItem(B_Sair);
  connect(B_Sair, &QToolButton::clicked, this, [this] { ui::runHandler([this] { B_SairClick(); }); });

  Main_PopupMenu = new QMenu(this);
  Main_PopupMenu->setObjectName(QStringLiteral("Main_PopupMenu"));
  Localizar = Main_PopupMenu->addAction(QStringLiteral("Localizar"));
  Localizar->setObjectName(QStringLiteral("Localizar"));
  Localizar->setShortcut(QKeySequence(Qt::Key_F9));
  LimparFiltro = Main_PopupMenu->addAction(QStringLiteral("Limpar Filtro"));
  LimparFiltro->setObjectName(QStringLiteral("LimparFiltro"));
  LimparFiltro->setShortcut(QKeySequence(Qt::Key_F10));
  N2 = Main_PopupMenu->addSeparator();
  N2->setObjectName(QStringLiteral("N2"));
  Sair1 = Main_PopupMenu->addAction(QStringLiteral("&Sair"));
  Sair1->setObjectName(QStringLiteral("Sair1"));
  Sair1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
  connect(Sair1, &QAction::triggered, this, [this] { ui::runHandler([this] { Sair1Click(); }); });
  addActions(Main_PopupMenu->actions());

  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { Main_PopupMenu->popup(mapToGlobal(at)); });

  FormCreate();
}

void TCF_Single_FormXE::B_SairClick() { close(); }

void TCF_Single_FormXE::Sair1Click() { B_Sair->click(); }

void TCF_Single_FormXE::FormCreate() {
  Localizar->setVisible(LocalizaFiltro());
  LimparFiltro->setVisible(Localizar->isVisible());
}

bool TCF_Single_FormXE::LocalizaFiltro() { return false; }
