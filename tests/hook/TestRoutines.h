#pragma once

extern "C" {
/* Declared with C linkage; ZeroOrOne uses __fastcall, so ZeroOrOneFn must use the same convention. */
int __fastcall ZeroOrOne(int value);
int CallsFirst();
int TakesFirst(int value);
}
