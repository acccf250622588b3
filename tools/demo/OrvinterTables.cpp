// The exchange alias: changes sent to and received from the other stores,
// orders to suppliers and what came back, and stock transfers.
#include "tools/demo/Columns.h"
#include "tools/demo/DemoCatalogue.h"
#include "tools/demo/SampleData.h"

namespace demo {

using namespace columns;

namespace {

// The tables whose rows the stores exchange; a function-local static, so the reference pick
// returns into it stays valid for all of SetChange.
const std::vector<std::string>& ExchangedTables() {
    static const std::vector<std::string> tables = {"PRODUTOS", "CLIENTES", "ESTOQUE", "VENDAS", "CONVENIOS"};
    return tables;
}

// One change of a row of another table, as the stores exchange them.
void SetChange(Random& random, RecordBuilder& r, unsigned sequence) {
    const std::string& table = random.pick(ExchangedTables());
    r.alpha("TABELA", table);
    r.alpha("OPERACAO", random.chance(70) ? "A" : random.chance(70) ? "I" : "E");
    // VENDAS keys are sale numbers 1 to SaleCount(), the numbering SaleDate and SaleItems use;
    // keys of the other tables are product bar codes.
    r.alpha("CHAVE", table == "VENDAS" ? std::to_string(1 + random.below(SaleCount()))
                                       : ProductCode(random.below(ProductCount())));
    // Sequence 1 gives sale 2 and day 1, and sequence 50 gives sale 51 and day 4, so a store's
    // changes fall on the month's first four days.
    const CalendarDate day = SaleDate(1 + sequence % SaleCount());
    r.timestamp("DATA_HORA", day, TimeBetween(random, 8, 14));
}

// A store's fifty changes in sequence; the first `done` of them already
// sent or processed.
void AddChanges(Random& random, TableRows& rows, const char* storeField, const std::string& store,
                const char* doneField, unsigned done) {
    for (unsigned sequence = 1; sequence <= 50; ++sequence) {
        rows.add([&](RecordBuilder& r) {
            r.alpha(storeField, store);
            r.integer("SEQUENCIA", sequence);
            SetChange(random, r, sequence);
            // With done 45, sequences 1 to 45 are marked sent and 46 to 50 stay pending.
            r.logical(doneField, sequence <= done);
        });
    }
}

void FillExports(Random& random, TableRows& rows) {
    for (const std::string& store : StoreCodes()) AddChanges(random, rows, "LOJA", store, "ENVIADO", 45);
}

void FillImports(Random& random, TableRows& rows) {
    // Three origins of fifty rows each, 48 of each marked processed; 001 is not among the origins.
    for (const char* origin : {"002", "003", "004"}) AddChanges(random, rows, "ORIGEM", origin, "PROCESSADO", 48);
    // Received from a store whose code the file did not carry.
    for (unsigned sequence = 1; sequence <= 2; ++sequence) {
        // ORIGEM is never set here, and sequences 1 and 2 repeat numbers the origins already used.
        rows.add([&](RecordBuilder& r) {
            r.integer("SEQUENCIA", sequence);
            SetChange(random, r, sequence);
            r.logical("PROCESSADO", false);
        });
    }
}

std::string OrderNumber(unsigned order) { return "PC-" + std::to_string(26000 + order); }

void FillSupplierOrders(Random& random, TableRows& rows) {
    for (unsigned order = 1; order <= 40; ++order) {
        // Any day from 1 September to 29 November 2026, as below(90) adds 0 to 89 days.
        const CalendarDate issued = DateBetween(random, {2026, 9, 1}, 90);
        rows.add([&](RecordBuilder& r) {
            // Orders cycle through the laboratories by order modulo their count (order 12 gets
            // laboratory 0); SupplierCnpj reseeds per laboratory, so each keeps one CNPJ.
            r.alpha("FORNECEDOR", SupplierCnpj(order % unsigned(Laboratories().size())));
            r.alpha("PEDIDO", OrderNumber(order));
            r.date("EMISSAO", issued);
            // A week after issue but inside the issue's month: day 5 gives 12, and days 21 to 31
            // all give 28, a day every month has.
            r.date("PREVISAO", {issued.year, issued.month, issued.day > 21 ? 28 : issued.day + 7});
            r.number("TOTAL", Cents(300 + random.below(500000) / 100.0));
            // Orders 1 to 34 are R and 35 to 40 are A; FillSupplierReturns writes lines only for
            // orders 1 to 34.
            r.alpha("SITUACAO", order <= 34 ? "R" : "A");
        });
    }
}

void FillSupplierReturns(Random& random, TableRows& rows) {
    for (unsigned order = 1; order <= 34; ++order) {
        // Three to eight lines per order; lines is drawn once, when the loop starts.
        for (unsigned line = 0, lines = 3 + random.below(6); line < lines; ++line) {
            const unsigned product = random.below(ProductCount());
            rows.add([&](RecordBuilder& r) {
                r.alpha("PEDIDO", OrderNumber(order));
                r.alpha("PRODUTO", ProductCode(product));
                r.integer("QUANTIDADE", 6 * (1 + random.below(10)));
                r.number("PRECO", Cents(ProductMedicine(product).price * 0.6));
                r.date("RECEBIDO", DateBetween(random, {2026, 9, 8}, 90));
            });
        }
    }
}

void FillTransfers(Random& random, TableRows& rows) {
    for (unsigned number = 1; number <= 60; ++number) {
        const unsigned stores = unsigned(StoreCodes().size());
        // The destination lies 1 to stores - 1 places after the origin, so it never equals it:
        // with four stores, number 5 and origin 2 give (2 + 1 + 2) % 4 = 1.
        const unsigned from = random.below(stores), to = (from + 1 + number % (stores - 1)) % stores;
        rows.add([&](RecordBuilder& r) {
            r.integer("NUMERO", number);
            r.alpha("LOJA_ORIGEM", StoreCodes()[from]);
            r.alpha("LOJA_DESTINO", StoreCodes()[to]);
            r.alpha("PRODUTO", ProductCode(random.below(ProductCount())));
            r.integer("QUANTIDADE", 1 + random.below(12));
            // Sale 1 + 7 × number: number 1 gives sale 8 and day 1, numbers 2 and 3 give day 2, so
            // the date moves a day every two transfers.
            r.date("DATA", SaleDate(1 + number * 7));
            r.logical("CONFIRMADA", number <= 55);
        });
    }
}

}  // namespace

std::vector<DemoTable> OrvinterTables() {
    using S = ServerTable;
    // The two change tables differ only in the names of the store and done columns, which the fill
    // functions pass as storeField and doneField and must match.
    const auto change = [](const char* store, const char* done) {
        return std::vector<Column>{Alpha(store, 3), Long("SEQUENCIA"), Alpha("TABELA", 20), Alpha("OPERACAO", 1),
                                   Alpha("CHAVE", 40), Timestamp("DATA_HORA"), Logical(done)};
    };
    // ServerSchema leaves out the Missing table, declares primary keys for the WithPrimaryKey
    // tables and none for RETORNOFORN.
    return {
        {"ORVINTER", "EXPORTACAO.DB", Layout(kLevel7, 2, change("LOJA", "ENVIADO")), S::WithPrimaryKey,
         Damage::DuplicateKey, 1, 0, FillExports},
        {"ORVINTER", "IMPORTACAO.DB", Layout(kLevel7, 2, change("ORIGEM", "PROCESSADO")), S::Missing, Damage::None, 0,
         2, FillImports},
        {"ORVINTER", "PEDIDOSFORN.DB",
         Layout(kLevel7, 2,
                {Alpha("FORNECEDOR", 18), Alpha("PEDIDO", 10), Date("EMISSAO"), Date("PREVISAO"), Money("TOTAL"),
                 Alpha("SITUACAO", 1)}),
         S::WithPrimaryKey, Damage::MissingIndex, 1, 0, FillSupplierOrders},
        {"ORVINTER", "RETORNOFORN.DB",
         Layout(kLevel7, 0,
                {Alpha("PEDIDO", 10), Alpha("PRODUTO", 13), Short("QUANTIDADE"), Money("PRECO"), Date("RECEBIDO")},
                2),
         S::WithoutPrimaryKey, Damage::ChainLeavesFile, 2, 0, FillSupplierReturns},
        {"ORVINTER", "TRANSFERENCIAS.DB",
         Layout(kLevel7, 1,
                {Long("NUMERO"), Alpha("LOJA_ORIGEM", 3), Alpha("LOJA_DESTINO", 3), Alpha("PRODUTO", 13),
                 Short("QUANTIDADE"), Date("DATA"), Logical("CONFIRMADA")}),
         S::WithPrimaryKey, Damage::None, 0, 0, FillTransfers},
    };
}

}  // namespace demo
