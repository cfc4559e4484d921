#pragma once

#include "exchange/importplan.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The one dialog of an import, between the file chosen and "Importa": the
// file's separator, encoding and header as guessed, which the user may
// change; each column of the file with its first value and the field it
// goes to (or none), as guessed from its name; and a preview of the first
// rows as the import will read them, the rows it will not add marked with
// the reason. Nothing is added here: the dialog only edits the plan.
class ImportDialog : public QDialog
{
    Q_OBJECT

public:
    ImportDialog(ImportPlan& plan, const QString& fileName, const RegionalSettings& settings,
        QWidget* parent = nullptr);

    static constexpr int previewRows = 20;

    QComboBox* separatorBox() const { return m_separator; }
    QComboBox* encodingBox() const { return m_encoding; }
    QCheckBox* headerBox() const { return m_header; }
    QTableWidget* columnsTable() const { return m_columns; }
    QTableWidget* previewTable() const { return m_preview; }
    QPushButton* importButton() const { return m_import; }
    // The field box of a column of the file.
    QComboBox* fieldBox(int column) const;

private:
    void layoutChanged();
    void fillColumns();
    void fillPreview();
    void fieldChosen(int column, int index);

    ImportPlan& m_plan;
    RegionalSettings m_settings;
    QComboBox* m_separator;
    QComboBox* m_encoding;
    QCheckBox* m_header;
    QTableWidget* m_columns;
    QTableWidget* m_preview;
    QLabel* m_summary;
    QPushButton* m_import;
    bool m_filling = false;
};
