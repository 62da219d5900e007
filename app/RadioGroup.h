// A titled group of radio buttons addressed by item index.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

namespace pex::app {

// Builds one radio button per item and registers it in the owned QButtonGroup with its list index
// as id, so itemIndex returns the checked index (-1 when none) and setItemIndex ignores unknown
// indices. The first item starts checked. Only user clicks are re-emitted, as itemClicked.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& title, const QStringList& items, QWidget* parent) : QGroupBox(title, parent) {
        auto* v = new QVBoxLayout(this);
        for (int i = 0; i < items.size(); ++i) {
            auto* b = new QRadioButton(items[i], this);
            group_.addButton(b, i);
            v->addWidget(b);
        }
        connect(&group_, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
        setItemIndex(0);
    }
    int itemIndex() const { return group_.checkedId(); }
    void setItemIndex(int i) {
        if (auto* b = group_.button(i)) b->setChecked(true);
    }
    QRadioButton* item(int i) const { return qobject_cast<QRadioButton*>(group_.button(i)); }

signals:
    void itemClicked(int index);

private:
    QButtonGroup group_;
};

}  // namespace pex::app
