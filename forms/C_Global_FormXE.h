// The root of the framework's forms: a fixed-size window centred on the
// screen with the white tool bar band at the top, and the Enter key moving
// the focus to the next control (in a data grid: to the next column).
// Also the provider flags that forms posting through a resolver set on the
// fields of their datasets.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/data/data.h"
#include "platform/ui/form.h"
#include "platform/ui/toolband.h"

// What a field takes part in when changes are resolved to the database.
enum TProviderFlag : unsigned { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };
using TProviderFlags = unsigned;
// A field's flags until someone sets them.
inline constexpr TProviderFlags kDefaultProviderFlags = pfInUpdate | pfInWhere;

class TCF_Global_FormXE : public ui::Form {
  Q_OBJECT

 public:
  explicit TCF_Global_FormXE(QWidget* parent = nullptr);

  ui::ToolBand* Panel_ToolBar;
  QWidget* ToolBar1;
  QWidget* Template_Separator1;
  QWidget* Panel_Separator_1;

  // Enter (character 13) moves the focus to the next control in tab order,
  // wrapping after the last, and is discarded; in a data grid it selects
  // the next column instead and reaches the grid. Other keys pass.
  virtual void FormKeyPress(QObject* Sender, QChar& Key);

  // Gives each named field of `DataSet`, in list order, exactly `Flags`.
  // A name without a field raises the dataset's field-not-found error; the
  // names before it keep their flags.
  void SetFlagField(const data::Query& DataSet, const std::vector<std::string>& Fields, TProviderFlags Flags);
  // Fields named in `Keys` (exact comparison) get update, where and key;
  // every other field of the dataset loses where.
  void SetFlagKey(const data::Query& DataSet, const std::vector<std::string>& Keys);
  // The flags of a field of `DataSet`.
  TProviderFlags ProviderFlags(const data::Query& DataSet, const std::string& field) const;

 protected:
  bool previewKey(QWidget* target, QKeyEvent* event) override;

 private:
  std::map<const data::Query*, std::map<std::string, TProviderFlags>> providerFlags_;
};
