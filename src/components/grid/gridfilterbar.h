#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

// The bar under a grid's rows while a filter is set: a box that switches the
// filter off and on, the filter's written form, and the button that opens
// the filter builder. While only the repeated values of a column are shown,
// it says so, with a button that shows every book again.
class GridFilterBar : public QWidget
{
    Q_OBJECT

public:
    explicit GridFilterBar(QWidget* parent = nullptr);

    // The filter's part: shown when filter is true.
    void show(const QString& text, bool enabled, bool filter = true);
    // The repeated values' part: hidden for an empty text.
    void showRepeated(const QString& text);
    QCheckBox* enabledBox() const { return m_enabled; }
    QLabel* textLabel() const { return m_text; }
    QPushButton* customizeButton() const { return m_customize; }
    QLabel* repeatedLabel() const { return m_repeated; }
    QPushButton* showAllButton() const { return m_showAll; }

signals:
    void enabledToggled(bool enabled);
    void customizeClicked();
    void showAllClicked();

private:
    QCheckBox* m_enabled;
    QLabel* m_text;
    QPushButton* m_customize;
    QLabel* m_repeated;
    QPushButton* m_showAll;
};
