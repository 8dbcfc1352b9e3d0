// The framework's single-record form: the root form plus the exit button
// B_Sair, the popup menu Main_PopupMenu and its exit command (Ctrl+F4),
// which always does what B_Sair does. A concrete form may give B_Sair
// another meaning by overriding B_SairClick.
#pragma once

#include <QAction>
#include <QMenu>

#include "forms/C_Global_FormXE.h"

class TCF_Single_FormXE : public TCF_Global_FormXE {
  Q_OBJECT

 public:
  explicit TCF_Single_FormXE(QWidget* parent = nullptr);

  ui::SpeedButton* B_Sair;
  QMenu* Main_PopupMenu;
  QAction* Localizar;
  QAction* LimparFiltro;
  QAction* N2;
  QAction* Sair1;

  // Click of B_Sair: closes the form.
  virtual void B_SairClick();
  // Performs a click on B_Sair.
  void Sair1Click();
  // Shows the two search items exactly when LocalizaFiltro finds a filter.
  void FormCreate();
  // Looks for the framework's filter component on the form and connects the
  // search items to it. No form of this program carries one, so it finds
  // none and the search items stay hidden.
  bool LocalizaFiltro();
};
