#pragma once
// The list shape every master-data table shares: unset (no list at all), or rows in file order, replaced
// whole from a table file's JSON text and searched linearly, first match first.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/JsonRecord.h"
#include "platform/core/Log.h"
#include "platform/core/Result.h"

template <typename Row>
using TableList = std::optional<std::vector<Row>>;

class TableRows {
public:
    TableRows() = delete;

    // "" leaves the table unset. A text that is not a JSON array of row objects fails with the reader's
    // message and leaves the list as it was.
    template <typename Row>
    static platform::Status Replace(TableList<Row>& list, std::string_view json) {
        if (json.empty()) {
            list.reset();
            return platform::Success();
        }
        platform::Result<std::vector<Row>> rows = platform::FromJsonText<std::vector<Row>>(json);
        if (!rows) return platform::Status::Failure(rows.error());
        list = std::move(rows).value();
        return platform::Success();
    }

    // The first row that matches, or null (also on an unset list).
    template <typename Row, typename Match>
    static const Row* First(const TableList<Row>& list, Match&& match) {
        if (!list) return nullptr;
        for (const Row& row : *list)
            if (match(row)) return &row;
        return nullptr;
    }

    // As First, logging `warning` followed by the key when nothing matches, an unset list included.
    template <typename Row, typename Match, typename Key>
    static const Row* FirstOrWarn(const TableList<Row>& list, Match&& match, std::string_view warning,
                                  const Key& key) {
        if (const Row* row = First(list, match)) return row;
        platform::Log::Warning(std::string(warning) + KeyText(key));
        return nullptr;
    }

    template <typename Key>
    static std::string KeyText(const Key& key) {
        if constexpr (std::is_integral_v<Key>)
            return std::to_string(key);
        else
            return std::string(key);
    }
};
