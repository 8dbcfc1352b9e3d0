// TF_PesquisaGlobal2: the oldest lookup dialog, on the database named
// "Data_Base". Its Open has no initial order; ROWID columns are shown like
// any other; the search button sits in the search row and a search never
// confirms by itself; Enter anywhere in the search row searches.
#pragma once

#include "lookup/lookup_dialog.h"

class TF_PesquisaGlobal2 : public LookupDialog {
  Q_OBJECT

 public:
  explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

  data::Query& Query = dataset_;
  ui::SpeedButton* B_Pesquisa;

  // Shows the rows of `SQL` and returns column `ResultField` (1-based) of
  // the confirmed row; Null when cancelled.
  rtl::Value Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style) {
    return openLookup(SQL, ResultField, DefaultField, DefaultOperator, Style, {});
  }

  // Focuses the search word when it can take the focus.
  void FormShow() override;

 protected:
  data::Connection& connection() override;
};
