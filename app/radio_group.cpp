/*
 * Builds a captioned QGroupBox that holds one radio button per item in a single tight column. Each
 * button is registered in an exclusive QButtonGroup under its item index, so the index getter and
 * setter work purely through the group's button ids.
 */
#include "app/radio_group.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace app {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), items_(new QButtonGroup(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 2, 6, 2);
  column->setSpacing(0);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    items_->addButton(button, i);
    column->addWidget(button);
  }
}

// checkedId gives -1 when no button is checked, which is the state right after construction
// because none is checked there.
int TRadioGroup::ItemIndex() const { return items_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  // An index with no button, such as -1 or Count(), leaves the current choice untouched.
  if (QAbstractButton* b = items_->button(index)) b->setChecked(true);
}

int TRadioGroup::Count() const { return static_cast<int>(items_->buttons().size()); }

}  // namespace app
