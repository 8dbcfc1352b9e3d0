/*
 * Builds the main-connection lookup dialog at 506 by 360 with the shared operator list.
 */
#include "lookup/C_PesquisaGlobal7.h"

TF_PesquisaGlobal7::TF_PesquisaGlobal7(QWidget* parent)
    : MainConnectionLookup({506, 360, searchOperators(), true, true, false, 65, QStringLiteral("&Localizar"), true},
                           parent) {}
