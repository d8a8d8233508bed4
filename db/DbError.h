#pragma once
// Errors of the database layer: every failure reported by the Firebird client
// arrives as a DbError whose what() is the client's complete message text
// (UTF-8), so callers can log it unchanged, and whose codes() are the
// client's error codes (isc_... values) in the order it reported them, so
// callers can tell one kind of failure from another without reading the text.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace db {

class DbError : public std::runtime_error {
public:
    explicit DbError(const std::string& message, std::vector<long> codes = {})
        : std::runtime_error(message), codes_(std::move(codes)) {}
    const std::vector<long>& codes() const { return codes_; }
    bool hasCode(long code) const { return std::find(codes_.begin(), codes_.end(), code) != codes_.end(); }

private:
    std::vector<long> codes_;
};

}  // namespace db
