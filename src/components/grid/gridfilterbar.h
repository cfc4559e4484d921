#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

// The bar under a grid's rows while a filter, a search or the repeated
// values of a column narrow the books shown: a box that switches the filter
// off and on, the filter's written form, the words searched, the button that
// opens the filter builder, and the column whose repeated values are shown,
// with a button that shows every book again.
class GridFilterBar : public QWidget
{
    Q_OBJECT

public:
    explicit GridFilterBar(QWidget* parent = nullptr);

    // The filter's part.
    void show(const QString& text, bool enabled);
    // No filter set: the search or the repeated values alone.
    void showWithoutFilter();
    // The search shown beside the filter; none when empty.
    void setSearch(const QString& search);
    // The repeated values' part: hidden for an empty text.
    void showRepeated(const QString& text);
    QCheckBox* enabledBox() const { return m_enabled; }
    QLabel* textLabel() const { return m_text; }
    QLabel* searchLabel() const { return m_search; }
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
    QLabel* m_search;
    QPushButton* m_customize;
    QLabel* m_repeated;
    QPushButton* m_showAll;
};
