/*
 * Builds the ordered lookup dialog at 540 by 438 with the shared operator list, reading from
 * "Data_Base" on every reopen.
 */
#include "lookup/C_PesquisaGlobal5.h"

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : OrderedLookupDialog({540, 438, searchOperators(), true, true, false, 65, QStringLiteral("&Localizar"), true},
                          parent) {}

data::Connection& TF_PesquisaGlobal5::connection() { return data::database("Data_Base"); }
