#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

// The bar under a grid's rows while a filter or a search is set: a box that
// switches the filter off and on, the filter's written form, the words
// searched, and the button that opens the filter builder.
class GridFilterBar : public QWidget
{
    Q_OBJECT

public:
    explicit GridFilterBar(QWidget* parent = nullptr);

    void show(const QString& text, bool enabled);
    // Only the search, with no filter set.
    void showSearchOnly();
    // The search shown beside the filter; none when empty.
    void setSearch(const QString& search);
    QCheckBox* enabledBox() const { return m_enabled; }
    QLabel* textLabel() const { return m_text; }
    QLabel* searchLabel() const { return m_search; }
    QPushButton* customizeButton() const { return m_customize; }

signals:
    void enabledToggled(bool enabled);
    void customizeClicked();

private:
    QCheckBox* m_enabled;
    QLabel* m_text;
    QLabel* m_search;
    QPushButton* m_customize;
};
