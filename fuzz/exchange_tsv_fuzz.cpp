// Files of other trainers read as TSV (the checks are in exchange_check.h).

#include "exchange_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    dyd::fuzz::CheckExchange(dyd::fuzz::Bytes(data, size), dyd::ExchangeFormat::Tsv);
    return 0;
}
