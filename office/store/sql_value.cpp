#include <charconv>

#include "office/store/sql_database.h"

namespace office {

std::int64_t SqlValue::AsInteger() const {
    switch (type) {
        case Type::kInteger:
            return integer;
        case Type::kText:
        case Type::kBytes: {
            std::int64_t value = 0;
            std::from_chars(text.data(), text.data() + text.size(), value);
            return value;
        }
        case Type::kNull:
            break;
    }
    return 0;
}

std::string SqlValue::AsText() const {
    switch (type) {
        case Type::kInteger:
            return std::to_string(integer);
        case Type::kText:
        case Type::kBytes:
            return text;
        case Type::kNull:
            break;
    }
    return {};
}

}  // namespace office
