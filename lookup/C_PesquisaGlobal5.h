// TF_PesquisaGlobal5: the lookup dialog on the database named "Data_Base",
// resolved at each open, with a taller and wider grid. Created once at
// start-up without touching the database.
#pragma once

#include "lookup/lookup_dialog.h"

class TF_PesquisaGlobal5 : public OrderedLookupDialog {
  Q_OBJECT

 public:
  explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

  data::Query& Query = dataset_;

 protected:
  data::Connection& connection() override;
};
