// The sales alias: products, customers, sales and their items, stock, health
// plans, prescriptions, the cash book and quotes.
#include <cstdio>

#include "tools/demo/Columns.h"
#include "tools/demo/DemoCatalogue.h"
#include "tools/demo/SampleData.h"

namespace demo {

using namespace columns;

namespace {

// Start of the window for product and customer registration dates.
const CalendarDate kOpening = {2019, 3, 1};

void FillProducts(Random& random, TableRows& rows) {
    for (unsigned p = 0; p < ProductCount(); ++p) {
        const Medicine& medicine = ProductMedicine(p);
        // The price factor cycles with p: p%3 of 0, 1 and 2 gives 0.90, 0.95 and 1.00, so a 10.00
        // medicine at p 4 sells for 9.50.
        const double price = Cents(medicine.price * (0.9 + 0.05 * (p % 3)));
        rows.add([&](RecordBuilder& r) {
            r.alpha("CODIGO", ProductCode(p));
            r.alpha("DESCRICAO", medicine.description);
            r.alpha("LABORATORIO", ProductLaboratory(p));
            // A medicine with no active ingredient leaves the column blank rather than writing an
            // empty string.
            if (!medicine.activeIngredient.empty()) r.alpha("PRINCIPIO_ATIVO", medicine.activeIngredient);
            r.number("PRECO_VENDA", price);
            // Cost is 62% of the sale price: 9.50 gives Cents(5.89).
            r.number("PRECO_CUSTO", Cents(price * 0.62));
            r.integer("ESTOQUE_MINIMO", 5 + random.below(20));
            r.logical("CONTROLADO", medicine.controlled);
            r.date("CADASTRO", DateBetween(random, kOpening, 2000));
            // The change timestamp is drawn from a window starting 2026-01-02, independent of
            // CADASTRO.
            const CalendarDate changed = DateBetween(random, {2026, 1, 2}, 300);
            r.timestamp("ALTERACAO", changed, TimeBetween(random, 8, 10));
        });
    }
    // Typed in at the counter without its bar code.
    rows.add([&](RecordBuilder& r) {
        r.alpha("DESCRICAO", "GAZE ESTÉRIL 7,5X7,5CM 10 UN");
        r.number("PRECO_VENDA", 3.90);
        r.logical("CONTROLADO", false);
    });
}

void FillCustomers(Random& random, TableRows& rows) {
    for (const std::string& store : StoreCodes()) {
        for (unsigned c = 1; c <= CustomersPerStore(); ++c) {
            // The city is drawn outside the setter, before the row's own draws.
            const City& city = random.pick(Cities());
            rows.add([&](RecordBuilder& r) {
                r.alpha("LOJA", store);
                r.alpha("CODIGO", CustomerCode(c));
                r.alpha("NOME", PersonName(random));
                r.alpha("CPF", Cpf(random));
                r.alpha("TELEFONE", Phone(random));
                r.alpha("CIDADE", city.name);
                r.alpha("UF", city.state);
                r.number("LIMITE_CREDITO", 100.0 * (1 + random.below(15)));
                r.date("NASCIMENTO", DateBetween(random, {1940, 1, 1}, 25000));
                const CalendarDate registered = DateBetween(random, kOpening, 2700);
                r.timestamp("CADASTRO", registered, TimeBetween(random, 8, 12));
                r.logical("ATIVO", !random.chance(10));
                // Only some customers get a health plan, and then only 0001 or 0003, both codes
                // present in CONVENIOS.DB.
                if (random.chance(25)) r.alpha("CONVENIO", random.chance(50) ? "0001" : "0003");
            });
        }
        // A customer saved before the code was given, in three of the stores.
        if (store == "003") continue;
        rows.add([&](RecordBuilder& r) {
            r.alpha("LOJA", store);
            r.alpha("NOME", PersonName(random));
            r.logical("ATIVO", true);
        });
    }
}

void FillSales(Random& random, TableRows& rows) {
    for (unsigned sale = 1; sale <= SaleCount(); ++sale) {
        double total = 0;
        // The sale total is summed from the same SaleItems(sale) list that FillSaleItems writes,
        // before any discount.
        for (const SaleItem& item : SaleItems(sale)) total += item.quantity * item.unitPrice;
        // The discount is 0 or 5, 10 or 15 percent; with items summing to 100.00 and a 10
        // discount, TOTAL becomes 90.00.
        const double discount = random.chance(20) ? 5.0 * (1 + random.below(3)) : 0.0;
        rows.add([&](RecordBuilder& r) {
            r.integer("NUMERO", sale);
            // The store cycles with the sale number: sale 1 takes StoreCodes()[1], and a sale that
            // is a multiple of the store count takes StoreCodes()[0].
            r.alpha("LOJA", StoreCodes()[sale % StoreCodes().size()]);
            // Some sales carry no customer. The code is drawn from 1 to CustomersPerStore() and is
            // not matched to the sale's store.
            if (random.chance(60)) r.alpha("CLIENTE", CustomerCode(1 + random.below(CustomersPerStore())));
            r.date("DATA", SaleDate(sale));
            r.time("HORA", TimeBetween(random, 8, 14));
            r.number("TOTAL", Cents(total * (1 - discount / 100)));
            r.number("DESCONTO", discount);
            r.alpha("PAGAMENTO", random.pick(PaymentKinds()));
            r.alpha("OPERADOR", random.chance(50) ? "MARCIA" : "ROBERTO");
            r.logical("CANCELADA", random.chance(3));
        });
    }
}

// No random draws: ITEM restarts at 1 for each sale, so VENDA plus ITEM, the key, never repeats.
void FillSaleItems(Random&, TableRows& rows) {
    for (unsigned sale = 1; sale <= SaleCount(); ++sale) {
        int line = 0;
        for (const SaleItem& item : SaleItems(sale)) {
            rows.add([&](RecordBuilder& r) {
                r.integer("VENDA", sale);
                r.integer("ITEM", ++line);
                r.alpha("PRODUTO", ProductCode(item.product));
                r.integer("QUANTIDADE", item.quantity);
                r.number("PRECO_UNITARIO", item.unitPrice);
                r.number("TOTAL", Cents(item.quantity * item.unitPrice));
            });
        }
    }
}

void FillSuppliers(Random& random, TableRows& rows) {
    for (unsigned supplier = 0; supplier < Laboratories().size(); ++supplier) {
        const std::string& lab = Laboratories()[supplier];
        const City& city = random.pick(Cities());
        rows.add([&](RecordBuilder& r) {
            // The key comes from SupplierCnpj by the laboratory's index, not from a draw.
            r.alpha("CNPJ", SupplierCnpj(supplier));
            r.alpha("RAZAO_SOCIAL", lab + " INDÚSTRIA FARMACÊUTICA LTDA");
            r.alpha("FANTASIA", lab);
            r.alpha("TELEFONE", Phone(random));
            r.alpha("CIDADE", city.name);
            r.alpha("UF", city.state);
            // Payment terms are 28 days plus a multiple of 7, such as 35 or 56.
            r.integer("PRAZO_PAGAMENTO", 28 + 7 * int(random.below(5)));
            r.date("ULTIMA_COMPRA", DateBetween(random, {2026, 9, 1}, 90));
        });
    }
}

void FillStock(Random& random, TableRows& rows) {
    for (const std::string& store : StoreCodes()) {
        for (unsigned p = 0; p < ProductCount(); ++p) {
            // A skipped product is decided before rows.add, so no further draws are taken for it.
            if (random.chance(15)) continue;  // not carried by this store
            rows.add([&](RecordBuilder& r) {
                r.alpha("LOJA", store);
                r.alpha("PRODUTO", ProductCode(p));
                r.integer("QUANTIDADE", random.below(120));
                r.integer("MINIMO", 5 + random.below(10));
                r.alpha("LOTE", "L" + random.digits(6));
                r.date("VALIDADE", DateBetween(random, {2027, 1, 1}, 900));
                r.date("ULTIMA_ENTRADA", DateBetween(random, {2026, 6, 1}, 180));
            });
        }
        // Stock counted for an item that was never registered.
        if (store == "002" || store == "003") {
            rows.add([&](RecordBuilder& r) {
                r.alpha("LOJA", store);
                r.integer("QUANTIDADE", 3 + random.below(10));
            });
        }
    }
}

void FillHealthPlans(Random&, TableRows& rows) {
    const struct {
        const char* code;
        const char* name;
        double discount;
        double limit;
        int closingDay;
    } plans[] = {
        {"0001", "SINDICATO DOS COMERCIÁRIOS", 10, 500, 20},  {"0002", "PREFEITURA MUNICIPAL", 15, 800, 25},
        {"0003", "ASSOCIAÇÃO DOS APOSENTADOS", 12, 300, 10},  {"0004", "METALÚRGICA SÃO JORGE", 8, 400, 15},
        {"0005", "COOPERATIVA AGRÍCOLA", 10, 350, 5},         {"0006", "HOSPITAL SANTA CASA", 20, 1000, 28},
        {"0007", "CONSTRUTORA HORIZONTE", 5, 250, 20},        {"0008", "ESCOLA ESTADUAL DOM PEDRO", 7, 200, 10},
    };
    // month runs 1 to 8 across the plans, giving the start year 2020 plus month%5: plan 1 starts
    // 2021-01-01, plan 5 starts 2020-05-01 and plan 8 starts 2023-08-01.
    int month = 1;
    for (const auto& plan : plans) {
        rows.add([&](RecordBuilder& r) {
            r.alpha("CODIGO", plan.code);
            r.alpha("NOME", plan.name);
            r.number("DESCONTO", plan.discount);
            r.number("LIMITE", plan.limit);
            r.integer("DIA_FECHAMENTO", plan.closingDay);
            r.date("INICIO", {2020 + month % 5, month, 1});
        });
        ++month;
    }
}

void FillPrescriptions(Random& random, TableRows& rows) {
    int number = 0;
    for (unsigned sale = 1; sale <= SaleCount(); ++sale) {
        for (const SaleItem& item : SaleItems(sale)) {
            // Only items of controlled medicines get a prescription; Numero counts from 1 across
            // all sales into an AutoInc column.
            if (!ProductMedicine(item.product).controlled) continue;
            rows.add([&](RecordBuilder& r) {
                r.integer("Numero", ++number);
                r.integer("Venda", sale);
                // Drawn in its own statement because the operands of + have no fixed order of
                // evaluation; this keeps the registry digits ahead of the city draw.
                const std::string registry = random.digits(6);
                r.alpha("Crm", registry + "-" + random.pick(Cities()).state);
                r.alpha("Medico", "Dr. " + PersonName(random));
                r.alpha("Paciente", PersonName(random));
                r.date("Emissao", SaleDate(sale));
                r.logical("Retida", true);
            });
        }
    }
}

void FillCashBook(Random& random, TableRows& rows) {
    for (int day = 1; day <= 30; ++day) {
        for (const std::string& store : StoreCodes()) {
            // Rebuilt for each day and store, so the 13 h and 22 h amounts are drawn afresh; a
            // braced list evaluates left to right, so the midday amount is drawn first.
            const struct {
                int hour;
                const char* kind;
                const char* text;
                double amount;
            } entries[] = {
                {7, "E", "ABERTURA DE CAIXA - TROCO", 200},
                {13, "S", "SANGRIA PARA COFRE", 500.0 + 50 * random.below(20)},
                {22, "S", "FECHAMENTO DE CAIXA", 1200.0 + 10 * random.below(300)},
            };
            for (const auto& entry : entries) {
                rows.add([&](RecordBuilder& r) {
                    // CAIXA.DB has no key, so rows keep this day, store and entry order.
                    r.date("DATA", {2026, 11, day});
                    r.time("HORA", TimeBetween(random, entry.hour, 1));
                    r.alpha("LOJA", store);
                    r.alpha("OPERADOR", random.chance(50) ? "MARCIA" : "ROBERTO");
                    r.alpha("TIPO", entry.kind);
                    r.number("VALOR", entry.amount);
                    r.alpha("HISTORICO", entry.text);
                });
            }
        }
    }
}

void FillQuotes(Random& random, TableRows& rows) {
    for (int number = 1; number <= 30; ++number) {
        const CalendarDate day = DateBetween(random, {2026, 10, 1}, 60);
        rows.add([&](RecordBuilder& r) {
            r.integer("NUMERO", number);
            r.alpha("CLIENTE", PersonName(random));
            r.date("DATA", day);
            // VALIDADE keeps the quote's year and month and caps the day at 28: a quote dated
            // 2026-10-30 gets 2026-10-28.
            r.date("VALIDADE", {day.year, day.month, day.day > 28 ? 28 : day.day});
            // The total is 20 plus a draw taken in hundredths: a draw of 12345 gives 143.45.
            r.number("TOTAL", Cents(20 + random.below(30000) / 100.0));
        });
    }
}

}  // namespace

// Most tables are level 7 with the default 4 KiB blocks. CONVENIOS.DB is level 4 with 2 KiB
// blocks, and receitas.db is level 5 under its lower-case name. CAIXA.DB is unkeyed and keyless on
// the server, and ORCAMENTOS.DB is cut inside its header, with a verification level of 4.
std::vector<DemoTable> OrventaTables() {
    using S = ServerTable;
    // The blank-key counts here must match the rows the fill functions leave without a key: 1 for
    // products, 3 for customers and 2 for stock.
    return {
        {"ORVENTA", "PRODUTOS.DB",
         Layout(kLevel7, 1,
                {Alpha("CODIGO", 13), Alpha("DESCRICAO", 40), Alpha("LABORATORIO", 20), Alpha("PRINCIPIO_ATIVO", 40),
                 Money("PRECO_VENDA"), Money("PRECO_CUSTO"), Short("ESTOQUE_MINIMO"), Logical("CONTROLADO"),
                 Date("CADASTRO"), Timestamp("ALTERACAO")}),
         S::WithPrimaryKey, Damage::LeftOpen, 1, 1, FillProducts},
        {"ORVENTA", "CLIENTES.DB",
         Layout(kLevel7, 2,
                {Alpha("LOJA", 3), Alpha("CODIGO", 6), Alpha("NOME", 40), Alpha("CPF", 14), Alpha("TELEFONE", 15),
                 Alpha("CIDADE", 30), Alpha("UF", 2), Money("LIMITE_CREDITO"), Date("NASCIMENTO"),
                 Timestamp("CADASTRO"), Logical("ATIVO"), Alpha("CONVENIO", 4)}),
         S::WithPrimaryKey, Damage::None, 0, 3, FillCustomers},
        {"ORVENTA", "VENDAS.DB",
         Layout(kLevel7, 1,
                {Long("NUMERO"), Alpha("LOJA", 3), Alpha("CLIENTE", 6), Date("DATA"), Time("HORA"), Money("TOTAL"),
                 Number("DESCONTO"), Alpha("PAGAMENTO", 10), Alpha("OPERADOR", 10), Logical("CANCELADA")}),
         S::WithPrimaryKey, Damage::CyclicChain, 2, 0, FillSales},
        {"ORVENTA", "ITENSVENDA.DB",
         Layout(kLevel7, 2,
                {Long("VENDA"), Short("ITEM"), Alpha("PRODUTO", 13), Short("QUANTIDADE"), Money("PRECO_UNITARIO"),
                 Money("TOTAL")}),
         S::WithPrimaryKey, Damage::CutShort, 2, 0, FillSaleItems},
        {"ORVENTA", "FORNECEDORES.DB",
         Layout(kLevel7, 1,
                {Alpha("CNPJ", 18), Alpha("RAZAO_SOCIAL", 50), Alpha("FANTASIA", 30), Alpha("TELEFONE", 15),
                 Alpha("CIDADE", 30), Alpha("UF", 2), Short("PRAZO_PAGAMENTO"), Date("ULTIMA_COMPRA")}),
         S::WithPrimaryKey, Damage::None, 0, 0, FillSuppliers},
        {"ORVENTA", "ESTOQUE.DB",
         Layout(kLevel7, 2,
                {Alpha("LOJA", 3), Alpha("PRODUTO", 13), Long("QUANTIDADE"), Short("MINIMO"), Alpha("LOTE", 15),
                 Date("VALIDADE"), Date("ULTIMA_ENTRADA")}),
         S::WithPrimaryKey, Damage::StaleIndex, 1, 2, FillStock},
        {"ORVENTA", "CONVENIOS.DB",
         Layout(kLevel4, 1,
                {Alpha("CODIGO", 4), Alpha("NOME", 40), Number("DESCONTO"), Money("LIMITE"), Short("DIA_FECHAMENTO"),
                 Date("INICIO")},
                2),
         S::WithPrimaryKey, Damage::None, 0, 0, FillHealthPlans},
        {"ORVENTA", "receitas.db",
         Layout(kLevel5, 1,
                {AutoInc("Numero"), Long("Venda"), Alpha("Crm", 10), Alpha("Medico", 50), Alpha("Paciente", 50),
                 Date("Emissao"), Logical("Retida")}),
         S::WithPrimaryKey, Damage::RecordCountOff, 1, 0, FillPrescriptions},
        {"ORVENTA", "CAIXA.DB",
         Layout(kLevel7, 0,
                {Date("DATA"), Time("HORA"), Alpha("LOJA", 3), Alpha("OPERADOR", 10), Alpha("TIPO", 1),
                 Money("VALOR"), Alpha("HISTORICO", 40)}),
         S::WithoutPrimaryKey, Damage::None, 0, 0, FillCashBook},
        {"ORVENTA", "ORCAMENTOS.DB",
         Layout(kLevel7, 1, {Long("NUMERO"), Alpha("CLIENTE", 50), Date("DATA"), Date("VALIDADE"), Money("TOTAL")}),
         S::WithPrimaryKey, Damage::HeaderOnly, 4, 0, FillQuotes},
    };
}

}  // namespace demo
