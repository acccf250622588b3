#pragma once
#include <string>
#include <vector>

#include "tools/demo/Random.h"
#include "tools/demo/RecordBuilder.h"

// Sample data of a pharmacy chain, shared by the demo's tables so that codes
// in one table (products, stores, customers, sales) are found in the others.
namespace demo {

struct City {
    std::string name;
    std::string state;
    int code;  // the city's official statistics code
};
const std::vector<City>& Cities();

struct Medicine {
    std::string description;
    std::string activeIngredient;  // empty for goods that are not medicines
    double price;
    bool controlled;  // sold only against a retained prescription
};
const std::vector<Medicine>& Medicines();

const std::vector<std::string>& Laboratories();
std::string SupplierCnpj(unsigned laboratory);  // each laboratory supplies the chain
const std::vector<std::string>& StoreCodes();  // "001", "002", ...
const std::vector<std::string>& PaymentKinds();

// Products: each medicine from each of three laboratories.
unsigned ProductCount();
std::string ProductCode(unsigned product);  // a 13-digit bar code with its check digit
const Medicine& ProductMedicine(unsigned product);
const std::string& ProductLaboratory(unsigned product);

unsigned CustomersPerStore();
std::string CustomerCode(unsigned customer);  // "000001", ...

// A sale's items, the same for every table that refers to the sale.
struct SaleItem {
    unsigned product;
    int quantity;
    double unitPrice;
};
unsigned SaleCount();
std::vector<SaleItem> SaleItems(unsigned sale);
CalendarDate SaleDate(unsigned sale);

std::string PersonName(Random& random);
std::string Cpf(Random& random);   // 000.000.000-00
std::string Cnpj(Random& random);  // 00.000.000/0000-00
std::string Phone(Random& random);
CalendarDate DateBetween(Random& random, CalendarDate first, int days);
ClockTime TimeBetween(Random& random, int firstHour, int hours);
double Cents(double value);  // rounded to whole cents

}  // namespace demo
