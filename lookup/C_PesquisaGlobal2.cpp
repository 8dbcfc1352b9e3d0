/*
 * Builds the lookup dialog with a 705 by 440 client area and an operator list that starts with
 * "Contendo", so defaultOperator 1 is a contains search. B_Pesquisa is bound after the base class
 * has created searchButton_.
 */
#include "lookup/C_PesquisaGlobal2.h"

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : LookupDialog({705, 440, {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}, false, false,
                    true, 76, QStringLiteral("&Pesquisar"), false},
                   parent),
      B_Pesquisa(searchButton_) {}

void TF_PesquisaGlobal2::FormShow() {
  if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled()) Word_Search->setFocus(Qt::ActiveWindowFocusReason);
}

data::Connection& TF_PesquisaGlobal2::connection() { return data::database("Data_Base"); }
