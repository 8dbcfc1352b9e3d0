// TF_PesquisaGlobalXE: the lookup dialog on the main connection (the
// session library's DBXConnection), its grid over an in-memory copy of the
// whole result. Created once at start-up without touching the database.
#pragma once

#include "lookup/lookup_dialog.h"

class TF_PesquisaGlobalXE : public MainConnectionLookup {
  Q_OBJECT

 public:
  explicit TF_PesquisaGlobalXE(QWidget* parent = nullptr);
};
