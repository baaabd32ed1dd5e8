#pragma once
// A captioned group of radio buttons, one column, addressed by item index.
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace app {

class TRadioGroup : public QGroupBox {
 public:
  TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

  // Index of the checked item, -1 when none is.
  int ItemIndex() const;
  void SetItemIndex(int index);
  int Count() const;
  QButtonGroup* Items() const { return items_; }

 private:
  QButtonGroup* items_;
};

}  // namespace app
