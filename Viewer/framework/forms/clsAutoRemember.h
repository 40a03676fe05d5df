#pragma once
// The remembered entries of one combo box (event texts, diagnoses, doctors, technologists,
// partogram remarks), kept in the settings store in a section named like the list under the keys
// <name>0, <name>1 ..., key 0 the most recent.
#include <QString>

class QComboBox;

class clsAutoRemember {
public:
    // Names the list: its section and the stem of its keys.
    void Init(const QString& sNewName) { m_sListName = sNewName; }
    [[nodiscard]] const QString& ListName() const { return m_sListName; }

    // Appends the stored entries to cbo, skipping empty keys (cbo is not cleared first).
    void LoadList(QComboBox* cbo) const;
    // Writes every entry of cbo and removes the keys beyond its count.
    void SaveList(const QComboBox* cbo) const;
    // Puts sNew (or, when it is empty, the combo box's text) first: an entry already in the list
    // (same letter case) moves to the top and is selected; a new one drops the oldest beyond
    // conAutoRememberCount. Then saves the list, also when there was nothing to add.
    void AutoRemember(QComboBox* cbo, const QString& sNew) const;

private:
    QString m_sListName;
};
