/*
 * Lists the demo's three aliases once, builds each table's rows by reusing one RecordBuilder
 * cleared per row, and joins the three aliases' tables into one list in ORVENTA, ORVDADOS,
 * ORVINTER order.
 */
#include "tools/demo/DemoCatalogue.h"

namespace demo {

const std::vector<DemoAlias>& DemoAliases() {
    static const std::vector<DemoAlias> aliases = {{"ORVENTA", "DADOS"}, {"ORVDADOS", "ORVDADOS"}, {"ORVINTER", "INTER"}};
    return aliases;
}

void TableRows::add(const std::function<void(RecordBuilder&)>& set) {
    // Clearing first means any field a row's setter leaves unset stays blank rather than keeping
    // the previous row's value.
    builder_.clear();
    set(builder_);
    rows_.push_back(builder_.bytes());
}

std::vector<DemoTable> DemoTables() {
    std::vector<DemoTable> tables;
    for (auto part : {OrventaTables, OrvdadosTables, OrvinterTables})
        for (DemoTable& table : part()) tables.push_back(std::move(table));
    return tables;
}

}  // namespace demo
