#pragma once
// A prepared SQL statement on a Connection, written with named parameters
// (":NAME", see NamedSql.h), UTF-8 like all text of the program. Prepared once in the constructor; set values and
// execute() or open()/fetch() as often as needed. The statement runs in the
// connection's transaction, which it starts when none is active.
//
// Columns are read through Field views of the current row. Text is decoded
// from Windows-1252 into UTF-8; date-times keep whole seconds; blobs are read
// whole. Every client failure is a DbError with the client's message.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/Connection.h"
#include "db/Value.h"

namespace db {

class Statement;

struct ColumnInfo {
    std::string name;  // alias as returned (the column name when there is none)
    ColumnType type = ColumnType::Other;
    int scale = 0;     // NUMERIC/DECIMAL: digits after the point, as a negative number
    int subType = 0;   // BLOB subtype (1 = text)
};

// A view of one column of the statement's current row. Valid until the next
// fetch/execute/close of its statement.
class Field {
public:
    Field(Statement& st, unsigned index) : st_(&st), index_(index) {}
    const ColumnInfo& info() const;
    const std::string& name() const { return info().name; }
    ColumnType type() const { return info().type; }
    bool isNull() const;
    // Text of any column: text columns and text blobs decoded to UTF-8,
    // numbers in decimal with '.' as separator, dates as yyyy-mm-dd,
    // times as HH:MM:SS, timestamps as both joined by a blank. Null: "".
    std::string asText() const;
    // The column's bytes as stored (text undecoded, blobs whole).
    std::string asBytes() const;
    // The same, but never more than `atMost` bytes: a blob is read no
    // further (its size can be anything; a caller with a limit asks for the
    // limit plus one byte to tell "over the limit" from "at it").
    std::string asBytes(std::size_t atMost) const;
    // Integer value; NUMERIC/DECIMAL truncated toward zero; null: 0.
    std::int64_t asInt64() const;
    // The stored integer of a NUMERIC/DECIMAL (scaled by 10^-scale).
    std::int64_t asScaledInt() const;
    double asDouble() const;
    bool asBool() const;
    DateTime asDateTime() const;

private:
    Statement* st_;
    unsigned index_;
};

enum class ParameterStyle {
    Named,       // ":NAME", translated for the client
    Positional,  // "?" as the client takes it; for PSQL blocks whose body uses :variables
};

class Statement {
public:
    Statement(Connection& connection, std::string_view sql, ParameterStyle style = ParameterStyle::Named);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const std::string& sql() const { return sql_; }

    // Parameters by name (case-insensitive). Unknown names throw DbError.
    void set(std::string_view name, Value value);
    void setNull(std::string_view name) { set(name, std::monostate{}); }
    // Parameter by position (0-based), for either style.
    void set(unsigned position, Value value);
    unsigned parameterCount() const { return static_cast<unsigned>(params_.size()); }
    void clearParameters();
    bool hasParameter(std::string_view name) const;

    // Runs a statement that returns no cursor. For EXECUTE PROCEDURE and
    // statements with RETURNING, the single output row is then readable
    // through field().
    void execute();
    // How many rows the last execute() inserted, updated or deleted.
    std::uint64_t affectedRows();
    // Opens the cursor (closing a previous one); rows come from fetch().
    void open();
    bool fetch();  // next row; false after the last
    void close();  // closes the cursor; the statement stays prepared
    bool isOpen() const;
    // The engine's access plan, as it chose it when preparing: for example
    // "PLAN (T ORDER PK_T)" for a walk along the primary key's index.
    std::string plan();

    unsigned columnCount() const { return static_cast<unsigned>(columns_.size()); }
    const ColumnInfo& column(unsigned i) const { return columns_.at(i); }
    Field field(unsigned i);
    Field field(std::string_view name);  // by name, case-insensitive
    int columnIndex(std::string_view name) const;  // -1 when absent

    Connection& connection() { return *connection_; }

    struct Impl;  // the client handles and message buffers (Statement.cpp)

private:
    friend class Field;

    Connection* connection_;
    std::string sql_;
    std::vector<std::string> paramNames_;
    std::vector<Value> params_;
    std::vector<ColumnInfo> columns_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace db
