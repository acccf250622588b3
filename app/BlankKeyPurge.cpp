// Deleting the rows of a desktop table whose primary key is blank, with the
// key fields taken from the server database's catalogue.
#include <cctype>
#include <string>

#include "base/AsciiCase.h"
#include "app/DataModule1.h"
#include "app/MainForm.h"
#include "engine/EngineError.h"
#include "sqlclient/SqlError.h"
#include "rtl/Exceptions.h"

namespace app {
namespace {

// The name without its extension: every occurrence of the extension's text
// goes, as the system has always cut it.
std::string WithoutExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return name;
    const std::string extension = name.substr(dot);
    std::string result = name;
    for (size_t at = result.find(extension); at != std::string::npos; at = result.find(extension, at))
        result.erase(at, extension.size());
    return result;
}

std::string WithoutBlanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

// A key field name goes into the statements as it stands, so it must read
// as one field name: a name made up by the catalogue's quoted identifiers
// could otherwise change what the DELETE removes.
bool IsPlainFieldName(const std::string& name) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_' && c != '$' && c != '#' && c < 0x80) return false;
    return true;
}

std::string KeyFieldsQuery(const std::string& table) {
    return " SELECT RDB$FIELD_NAME CAMPO FROM RDB$RELATION_CONSTRAINTS C, RDB$INDEX_SEGMENTS S  WHERE "
           "C.RDB$RELATION_NAME = '" +
           base::UpperAscii(table) + "' AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'" +
           " AND S.RDB$INDEX_NAME = C.RDB$INDEX_NAME ORDER BY RDB$FIELD_POSITION";
}

std::string BlankKeyCondition(const std::string& key) {
    return "((" + key + " is null) or (" + key + " = ''))";
}

}  // namespace

void TMainForm::PurgeBlankKeyRows(const std::string& tableName) {
    const std::string table = WithoutExtension(tableName);
    SqlServerQuery& keys = DM1->SQLQuery1;
    keys.Close();
    keys.SQL = KeyFieldsQuery(table);
    try {
        keys.Open();
        keys.First();
    } catch (const sqlclient::ESQLError&) {
        // No server or no catalogue: the table is checked without a purge.
    }

    std::string condition;
    for (; !keys.Eof(); keys.Next()) {
        const std::string key = base::UpperAscii(WithoutBlanks(keys.FieldByName("CAMPO").AsString()));
        if (!IsPlainFieldName(key)) continue;
        qry1.Close();
        qry1.SQL = "Select * from " + table + " where " + BlankKeyCondition(key);
        try {
            qry1.Open();
            if (qry1.RecordCount() > 0) condition += BlankKeyCondition(key) + " or";
        } catch (const engine::EEngineError&) {
            // A field that cannot be compared with '' takes no part.
            qry1.Close();
        }
    }
    keys.Close();

    if (!condition.empty()) {
        condition.resize(condition.size() - 2);  // the last "or"; its blank stays
        qry1.Close();
        qry1.SQL = "Delete from " + table + " where " + condition;
        try {
            qry1.ExecSQL();
        } catch (const engine::EEngineError&) {
            Memo1->addLine("Erro ao tentar limpar linhas em branco!");
        }
    }
    qry1.Close();
}

}  // namespace app
