/*
 * Holds the chain's fixed catalogues and the helpers that derive shared codes from them. Each
 * catalogue is a function-local static built on first call and handed out by reference; products
 * are derived rather than stored, product p being medicine p / 3 from one of three laboratories,
 * with a bar code computed from p. Values several tables must agree on, the supplier CNPJs and
 * each sale's items, come from a Random reseeded from the laboratory or sale number, so they match
 * whatever order the tables are filled in. The other helpers draw from the caller's Random and
 * advance its stream.
 */
#include "tools/demo/SampleData.h"

#include <cmath>
#include <cstdio>

namespace demo {

const std::vector<City>& Cities() {
    static const std::vector<City> cities = {
        {"São Paulo", "SP", 3550308},      {"Campinas", "SP", 3509502},       {"Ribeirão Preto", "SP", 3543402},
        {"Santos", "SP", 3548500},         {"Sorocaba", "SP", 3552205},       {"Belo Horizonte", "MG", 3106200},
        {"Uberlândia", "MG", 3170206},     {"Juiz de Fora", "MG", 3136702},   {"Rio de Janeiro", "RJ", 3304557},
        {"Niterói", "RJ", 3303302},        {"Vitória", "ES", 3205309},        {"Curitiba", "PR", 4106902},
        {"Londrina", "PR", 4113700},       {"Maringá", "PR", 4115200},        {"Florianópolis", "SC", 4205407},
        {"Joinville", "SC", 4209102},      {"Porto Alegre", "RS", 4314902},   {"Caxias do Sul", "RS", 4305108},
        {"Goiânia", "GO", 5208707},        {"Brasília", "DF", 5300108},       {"Cuiabá", "MT", 5103403},
        {"Campo Grande", "MS", 5002704},   {"Salvador", "BA", 2927408},       {"Feira de Santana", "BA", 2910800},
        {"Recife", "PE", 2611606},         {"Fortaleza", "CE", 2304400},      {"São Luís", "MA", 2111300},
        {"Teresina", "PI", 2211001},       {"Natal", "RN", 2408102},          {"João Pessoa", "PB", 2507507},
        {"Maceió", "AL", 2704302},         {"Aracaju", "SE", 2800308},        {"Belém", "PA", 1501402},
        {"Manaus", "AM", 1302603},
    };
    return cities;
}

// Order matters: product p refers to entry p / 3, so inserting a medicine changes what every later
// product code stands for.
const std::vector<Medicine>& Medicines() {
    static const std::vector<Medicine> medicines = {
        {"DIPIRONA SÓDICA 500MG 10 COMP", "DIPIRONA SÓDICA", 6.90, false},
        {"PARACETAMOL 750MG 20 COMP", "PARACETAMOL", 9.45, false},
        {"IBUPROFENO 600MG 20 COMP", "IBUPROFENO", 14.80, false},
        {"AMOXICILINA 500MG 21 CAPS", "AMOXICILINA", 24.90, false},
        {"AZITROMICINA 500MG 3 COMP", "AZITROMICINA", 19.75, false},
        {"CEFALEXINA 500MG 8 CAPS", "CEFALEXINA", 22.30, false},
        {"LOSARTANA POTÁSSICA 50MG 30 COMP", "LOSARTANA POTÁSSICA", 12.60, false},
        {"HIDROCLOROTIAZIDA 25MG 30 COMP", "HIDROCLOROTIAZIDA", 5.20, false},
        {"ATENOLOL 25MG 30 COMP", "ATENOLOL", 8.15, false},
        {"ANLODIPINO 5MG 30 COMP", "BESILATO DE ANLODIPINO", 10.90, false},
        {"SINVASTATINA 20MG 30 COMP", "SINVASTATINA", 15.40, false},
        {"METFORMINA 850MG 30 COMP", "CLORIDRATO DE METFORMINA", 7.95, false},
        {"GLIBENCLAMIDA 5MG 30 COMP", "GLIBENCLAMIDA", 4.60, false},
        {"OMEPRAZOL 20MG 28 CAPS", "OMEPRAZOL", 13.25, false},
        {"PANTOPRAZOL 40MG 28 COMP", "PANTOPRAZOL", 29.90, false},
        {"LORATADINA 10MG 12 COMP", "LORATADINA", 11.50, false},
        {"DEXCLORFENIRAMINA 2MG 20 COMP", "MALEATO DE DEXCLORFENIRAMINA", 9.80, false},
        {"PREDNISONA 20MG 10 COMP", "PREDNISONA", 8.70, false},
        {"DICLOFENACO SÓDICO 50MG 20 COMP", "DICLOFENACO SÓDICO", 7.35, false},
        {"NIMESULIDA 100MG 12 COMP", "NIMESULIDA", 6.40, false},
        {"ACETILCISTEÍNA 600MG 16 ENV", "ACETILCISTEÍNA", 32.90, false},
        {"SORO FISIOLÓGICO 0,9% 500ML", "CLORETO DE SÓDIO", 6.50, false},
        {"CLONAZEPAM 2MG 30 COMP", "CLONAZEPAM", 11.90, true},
        {"FLUOXETINA 20MG 30 CAPS", "CLORIDRATO DE FLUOXETINA", 18.60, true},
        {"SERTRALINA 50MG 30 COMP", "CLORIDRATO DE SERTRALINA", 27.40, true},
        {"AMITRIPTILINA 25MG 30 COMP", "CLORIDRATO DE AMITRIPTILINA", 12.10, true},
        {"ALPRAZOLAM 0,5MG 30 COMP", "ALPRAZOLAM", 16.80, true},
        {"VITAMINA C 1G 10 COMP EFERV", "ÁCIDO ASCÓRBICO", 13.90, false},
        {"PROTETOR SOLAR FPS 50 120ML", "", 59.90, false},
        {"ÁLCOOL EM GEL 70% 500ML", "", 12.99, false},
        {"FRALDA INFANTIL M 30 UN", "", 44.90, false},
        {"ESCOVA DENTAL MACIA", "", 8.49, false},
        {"SHAMPOO ANTICASPA 200ML", "", 24.50, false},
        {"TERMÔMETRO DIGITAL", "", 29.90, false},
    };
    return medicines;
}

const std::vector<std::string>& Laboratories() {
    static const std::vector<std::string> labs = {
        "LAB. SERRA AZUL",  "QUIMIFARMA DO SUL", "BIOVITA",        "FARMOLAB",
        "NOVAMED GENÉRICOS", "VITALIS",          "PHARMACENTRO",    "MEDIQUÍMICA",
        "LAB. SÃO BENTO",    "GENERIX BRASIL",   "TERRA NOVA FARMA", "CORDILHEIRA",
    };
    return labs;
}

// A fresh stream seeded from the index: laboratory 3 always gets the CNPJ drawn from the seed
// supplier 3.
std::string SupplierCnpj(unsigned laboratory) {
    Random random("supplier " + std::to_string(laboratory));
    return Cnpj(random);
}

const std::vector<std::string>& StoreCodes() {
    static const std::vector<std::string> stores = {"001", "002", "003", "004"};
    return stores;
}

const std::vector<std::string>& PaymentKinds() {
    // Repeated names weight the draws: CARTAO and PIX each come up 2 times in 7.
    static const std::vector<std::string> kinds = {"DINHEIRO", "CARTAO", "CARTAO", "PIX", "PIX", "CONVENIO", "CREDIARIO"};
    return kinds;
}

// 34 medicines times 3: 102 products, numbered 0 to 101.
unsigned ProductCount() { return unsigned(Medicines().size()) * 3; }

std::string ProductCode(unsigned product) {
    // EAN-13 under the country prefix 789, with its check digit.
    char body[13];
    // Four digits from the laboratory variant (1000, 1037 or 1074) and five from 10000 + 7p,
    // distinct for each p; for p up to 101 they fill exactly 12 characters, so the 13-byte buffer
    // holds them and the terminator.
    std::snprintf(body, sizeof body, "789%04u%05u", 1000 + product % 3 * 37, 10000 + product * 7);
    int sum = 0;
    // Weights 1 and 3 alternate from the left: product 0, 789100010000, sums to 46, so its check
    // digit is 4.
    for (int i = 0; i < 12; ++i) sum += (body[i] - '0') * (i % 2 ? 3 : 1);
    return std::string(body) + char('0' + (10 - sum % 10) % 10);
}

const Medicine& ProductMedicine(unsigned product) { return Medicines()[product / 3]; }

const std::string& ProductLaboratory(unsigned product) {
    // Medicine m's three products land on laboratories 5m, 5m + 4 and 5m + 8 modulo 12, three
    // different ones: products 0, 1 and 2 get 0, 4 and 8.
    return Laboratories()[(product / 3 * 5 + product % 3 * 4) % Laboratories().size()];
}

unsigned CustomersPerStore() { return 40; }

std::string CustomerCode(unsigned customer) {
    char code[8];
    // Six digits with zero padding, 5 giving 000005; the buffer has room for seven.
    std::snprintf(code, sizeof code, "%06u", customer);
    return code;
}

unsigned SaleCount() { return 420; }

std::vector<SaleItem> SaleItems(unsigned sale) {
    // Seeded from the sale number so every table asking for sale n gets the same 1 to 4 items,
    // each 1 to 3 units at the medicine's list price.
    Random random("sale " + std::to_string(sale));
    std::vector<SaleItem> items;
    const unsigned count = 1 + random.below(4);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned product = random.below(ProductCount());
        items.push_back({product, 1 + int(random.below(3)), ProductMedicine(product).price});
    }
    return items;
}

CalendarDate SaleDate(unsigned sale) {
    // About fourteen sales a day through November 2026.
    const int day = 1 + int((sale - 1) / 14);
    return {2026, 11, day};
}

std::string PersonName(Random& random) {
    static const std::vector<std::string> first = {
        "Ana", "João", "Maria", "José", "Antônio", "Francisca", "Carlos", "Paulo", "Lúcia", "Pedro",
        "Luíza", "Marcos", "Fernanda", "Rafael", "Juliana", "Gabriel", "Beatriz", "Lucas", "Camila", "Sebastião",
    };
    static const std::vector<std::string> last = {
        "Silva", "Santos", "Oliveira", "Souza", "Rodrigues", "Ferreira", "Alves", "Pereira", "Lima", "Gomes",
        "Costa", "Ribeiro", "Martins", "Carvalho", "Almeida", "Araújo", "Conceição", "Nascimento", "Barbosa", "Magalhães",
    };
    std::string name = random.pick(first);
    name += " " + random.pick(last);
    name += " " + random.pick(last);
    return name;
}

std::string Cpf(Random& random) {
    const std::string d = random.digits(11);
    return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9, 2);
}

std::string Cnpj(Random& random) {
    const std::string d = random.digits(10);
    // Ten digits: eight for the root, the branch fixed as 0001, and two for the final pair.
    return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/0001-" + d.substr(8, 2);
}

std::string Phone(Random& random) {
    const std::string d = random.digits(10);
    // Ten digits: two for the area, then a 9 inserted before the eight-digit number.
    return "(" + d.substr(0, 2) + ") 9" + d.substr(2, 4) + "-" + d.substr(6, 4);
}

CalendarDate DateBetween(Random& random, CalendarDate first, int days) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    CalendarDate date = first;
    // Walks 0 to days - 1 days forward from first, one day at a time, so days must be positive;
    // from 2028-02-28 one step gives 29 February, as 2028 is a leap year.
    for (int n = int(random.below(unsigned(days))); n > 0; --n) {
        const bool leap = date.year % 4 == 0 && (date.year % 100 != 0 || date.year % 400 == 0);
        if (++date.day > lengths[date.month - 1] + (date.month == 2 && leap)) {
            date.day = 1;
            if (++date.month > 12) date = {date.year + 1, 1, 1};
        }
    }
    return date;
}

ClockTime TimeBetween(Random& random, int firstHour, int hours) {
    // Hour from firstHour to firstHour + hours - 1, minute and second from 0 to 59; three draws.
    const int hour = firstHour + int(random.below(unsigned(hours)));
    const int minute = int(random.below(60));
    return {hour, minute, int(random.below(60))};
}

// Rounds to the nearest cent, halves away from zero as std::round does.
double Cents(double value) { return std::round(value * 100) / 100; }

}  // namespace demo
