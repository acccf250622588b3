// The registry alias: stores, users, laboratories, cities, settings and
// holidays, in the older level 5 tables the system began with.
#include "tools/demo/Columns.h"
#include "tools/demo/DemoCatalogue.h"
#include "tools/demo/SampleData.h"

namespace demo {

using namespace columns;

namespace {

void FillStores(Random& random, TableRows& rows) {
    const char* const names[] = {"FARMÁCIA ORVENTA CENTRO", "FARMÁCIA ORVENTA JARDIM AMÉRICA",
                                 "FARMÁCIA ORVENTA VILA NOVA", "FARMÁCIA ORVENTA SÃO JOSÉ"};
    for (size_t s = 0; s < StoreCodes().size(); ++s) {
        // Stores alternate between the first two cities: even s takes Cities()[0], odd s takes
        // Cities()[1].
        const City& city = Cities()[s % 2 ? 1 : 0];
        rows.add([&](RecordBuilder& r) {
            r.alpha("LOJA", StoreCodes()[s]);
            r.alpha("NOME", names[s]);
            r.alpha("CNPJ", Cnpj(random));
            r.alpha("CIDADE", city.name);
            r.alpha("UF", city.state);
            r.alpha("GERENTE", PersonName(random));
            // Each store opens three years and one month after the previous one: s 0 gives
            // 2012-03-10, s 1 gives 2015-04-10, s 3 gives 2021-06-10. Since names has four
            // entries, StoreCodes() must not hold more than four codes.
            r.date("INAUGURACAO", {2012 + int(s) * 3, 3 + int(s), 10});
        });
    }
}

void FillUsers(Random& random, TableRows& rows) {
    const struct {
        const char* login;
        const char* name;
        int level;
    } users[] = {
        {"ADMIN", "Administrador do Sistema", 9},  {"MARCIA", "Márcia Regina Lopes", 3},
        {"ROBERTO", "Roberto Assunção Pires", 3},  {"JULIANA", "Juliana Campos Leite", 2},
        {"ANDRE", "André Luiz Fontes", 2},         {"PATRICIA", "Patrícia Gonçalves", 2},
        {"FARMACEUT", "Dra. Helena Moura Brandão", 5}, {"CAIXA01", "Caixa Loja 001", 1},
        {"CAIXA02", "Caixa Loja 002", 1},          {"CAIXA03", "Caixa Loja 003", 1},
        {"CAIXA04", "Caixa Loja 004", 1},          {"ESTOQUE", "Conferência de Estoque", 2},
        {"GERENTE", "Gerência Regional", 7},       {"SUPORTE", "Suporte Técnico", 9},
    };
    for (const auto& user : users) {
        // The day is drawn before rows.add, so its draw comes ahead of the row's own draws.
        const CalendarDate day = DateBetween(random, {2026, 11, 1}, 40);
        rows.add([&](RecordBuilder& r) {
            r.alpha("LOGIN", user.login);
            r.alpha("NOME", user.name);
            r.alpha("LOJA", random.pick(StoreCodes()));
            r.integer("NIVEL", user.level);
            // A user whose level is not 1 is always active; only for level 1 does the short
            // circuit reach random.chance(30), so only those users take a draw here.
            r.logical("ATIVO", user.level != 1 || !random.chance(30));
            r.timestamp("ULTIMO_ACESSO", day, TimeBetween(random, 7, 15));
        });
    }
    // A user created with the login left empty.
    rows.add([&](RecordBuilder& r) {
        r.alpha("NOME", "Novo Usuário");
        r.integer("NIVEL", 1);
        r.logical("ATIVO", false);
    });
}

void FillLaboratories(Random& random, TableRows& rows) {
    int code = 0;
    for (const std::string& lab : Laboratories()) {
        rows.add([&](RecordBuilder& r) {
            // Codes step by ten in Laboratories() order: the first is 10, the second 20, the third
            // 30.
            r.integer("CODIGO", code += 10);
            r.alpha("NOME", lab);
            r.alpha("CNPJ", Cnpj(random));
            r.alpha("TELEFONE", Phone(random));
        });
    }
}

// Uses no random draws: every row comes from Cities(), keyed on UF then NOME in CIDADES.DB, which
// the catalogue damages by swapping neighbouring records.
void FillCities(Random&, TableRows& rows) {
    for (const City& city : Cities()) {
        rows.add([&](RecordBuilder& r) {
            r.alpha("UF", city.state);
            r.alpha("NOME", city.name);
            r.integer("CODIGO_IBGE", city.code);
        });
    }
}

void FillSettings(Random&, TableRows& rows) {
    // The same eleven pairs are written for every store; the BANCO value matches the server
    // database path in the alias file.
    const char* const settings[][2] = {
        {"SERVIDOR", "127.0.0.1"},           {"BANCO", "C:\\ORVENTA\\DADOS\\ORVENTA.BD"},
        {"IMPRESSORA_CUPOM", "LPT1"},         {"CASAS_DECIMAIS", "2"},
        {"DESCONTO_MAXIMO", "15"},            {"EXIGE_CPF_CONTROLADO", "S"},
        {"DIAS_VALIDADE_ORCAMENTO", "10"},    {"INTERCAMBIO_PASTA", "C:\\ORVENTA\\INTER"},
        {"INTERCAMBIO_INTERVALO_MIN", "15"},  {"BACKUP_PASTA", "D:\\BACKUP\\ORVENTA"},
        {"MENSAGEM_CUPOM", "Obrigado pela preferência!"},
    };
    // PARAMETROS.DB has no key, so rows stay in store-then-setting order and the repeated CHAVE
    // values across stores are allowed; the table holds StoreCodes().size() times 11 rows.
    for (const std::string& store : StoreCodes()) {
        for (const auto& setting : settings) {
            rows.add([&](RecordBuilder& r) {
                r.alpha("LOJA", store);
                r.alpha("CHAVE", setting[0]);
                r.alpha("VALOR", setting[1]);
            });
        }
    }
}

void FillHolidays(Random&, TableRows& rows) {
    const struct {
        CalendarDate day;
        const char* name;
        bool national;
    } holidays[] = {
        {{2026, 1, 1}, "Confraternização Universal", true}, {{2026, 2, 17}, "Carnaval", false},
        {{2026, 4, 3}, "Sexta-feira Santa", true},          {{2026, 4, 21}, "Tiradentes", true},
        {{2026, 5, 1}, "Dia do Trabalho", true},            {{2026, 6, 4}, "Corpus Christi", false},
        {{2026, 9, 7}, "Independência do Brasil", true},    {{2026, 10, 12}, "Nossa Senhora Aparecida", true},
        {{2026, 11, 2}, "Finados", true},                   {{2026, 11, 15}, "Proclamação da República", true},
        {{2026, 11, 20}, "Consciência Negra", true},        {{2026, 12, 25}, "Natal", true},
    };
    // DATA is the key, so each holiday date appears once.
    for (const auto& holiday : holidays) {
        rows.add([&](RecordBuilder& r) {
            r.date("DATA", holiday.day);
            r.alpha("DESCRICAO", holiday.name);
            r.logical("NACIONAL", holiday.national);
        });
    }
    // Saved before its date was typed in.
    rows.add([&](RecordBuilder& r) {
        r.alpha("DESCRICAO", "Aniversário da cidade");
        r.logical("NACIONAL", false);
    });
}

}  // namespace

std::vector<DemoTable> OrvdadosTables() {
    using S = ServerTable;
    // Each entry gives alias, file name, layout, server standing, damage, verification level,
    // blank-key row count and fill function. All are level 5 tables with 2 KiB blocks;
    // PARAMETROS.DB is unkeyed and absent from the server, and CIDADES.DB is keyed on its first
    // two columns.
    return {
        {"ORVDADOS", "LOJAS.DB",
         Layout(kLevel5, 1,
                {Alpha("LOJA", 3), Alpha("NOME", 40), Alpha("CNPJ", 18), Alpha("CIDADE", 30), Alpha("UF", 2),
                 Alpha("GERENTE", 40), Date("INAUGURACAO")},
                2),
         S::WithPrimaryKey, Damage::None, 0, 0, FillStores},
        {"ORVDADOS", "USUARIOS.DB",
         Layout(kLevel5, 1,
                {Alpha("LOGIN", 10), Alpha("NOME", 40), Alpha("LOJA", 3), Short("NIVEL"), Logical("ATIVO"),
                 Timestamp("ULTIMO_ACESSO")},
                2),
         S::WithPrimaryKey, Damage::None, 1, 1, FillUsers},
        {"ORVDADOS", "LABORATORIOS.DB",
         Layout(kLevel5, 1, {Short("CODIGO"), Alpha("NOME", 40), Alpha("CNPJ", 18), Alpha("TELEFONE", 15)}, 2),
         S::WithPrimaryKey, Damage::None, 0, 0, FillLaboratories},
        {"ORVDADOS", "CIDADES.DB", Layout(kLevel5, 2, {Alpha("UF", 2), Alpha("NOME", 30), Long("CODIGO_IBGE")}, 2),
         S::WithPrimaryKey, Damage::KeysOutOfOrder, 1, 0, FillCities},
        {"ORVDADOS", "PARAMETROS.DB", Layout(kLevel5, 0, {Alpha("LOJA", 3), Alpha("CHAVE", 30), Alpha("VALOR", 80)}, 2),
         S::Missing, Damage::None, 0, 0, FillSettings},
        {"ORVDADOS", "FERIADOS.DB", Layout(kLevel5, 1, {Date("DATA"), Alpha("DESCRICAO", 40), Logical("NACIONAL")}, 2),
         S::WithPrimaryKey, Damage::None, 1, 1, FillHolidays},
    };
}

}  // namespace demo
