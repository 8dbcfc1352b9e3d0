#include "platform/oradb/subquery_cache.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace oradb {
namespace {

struct Cache;

// A probe ora_sq_seen left for the ora_sq_kept or ora_sq_keep that follows.
struct Probe {
  sqlite3_int64 site = 0;
  Cache* cache = nullptr;          // null once the cache is gone
  sqlite3_value* found = nullptr;  // the kept value on a hit, owned by the cache
  std::string key;                 // the outer values on a miss
};

// The probes of one connection, innermost last.
struct Probes {
  std::vector<Probe> pending;
};

// One execution's kept values of one sub-query.
struct Cache {
  // Enough for every distinct product of a company's extract; past either
  // bound the sub-query simply runs for new values, so memory stays
  // bounded by entries and by the bytes of their keys and values.
  static constexpr std::size_t kMaximumEntries = 16384;
  static constexpr std::size_t kMaximumBytes = 4 << 20;

  Probes* probes = nullptr;
  std::unordered_map<std::string, sqlite3_value*> values;
  std::string scratch;  // the key being looked up, its buffer reused
  std::size_t bytes = 0;  // of the kept keys and values

  ~Cache() {
    // The execution is over: probes it left unanswered (its evaluation
    // failed) go with it.
    std::vector<Probe>& pending = probes->pending;
    for (std::size_t i = pending.size(); i-- > 0;) {
      if (pending[i].cache == this) pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (auto& [key, value] : values) sqlite3_value_free(value);
  }
};

// The outer values as one key: each value's storage class and its bytes, so
// that only identical values (1 and 1.0 are not) share an entry.
void appendKey(std::string& key, sqlite3_value* v) {
  const int type = sqlite3_value_type(v);
  key += static_cast<char>(type);
  switch (type) {
    case SQLITE_INTEGER: {
      const sqlite3_int64 n = sqlite3_value_int64(v);
      key.append(reinterpret_cast<const char*>(&n), sizeof n);
      break;
    }
    case SQLITE_FLOAT: {
      const double d = sqlite3_value_double(v);
      key.append(reinterpret_cast<const char*>(&d), sizeof d);
      break;
    }
    case SQLITE_NULL: break;
    default: {
      const void* bytes = type == SQLITE_BLOB ? sqlite3_value_blob(v) : sqlite3_value_text(v);
      const std::uint32_t size = static_cast<std::uint32_t>(sqlite3_value_bytes(v));
      key.append(reinterpret_cast<const char*>(&size), sizeof size);
      if (size > 0) key.append(static_cast<const char*>(bytes), size);
    }
  }
}

// ora_sq_seen(site, outer values...): 1 when this execution has the
// sub-query's value for these values.
void seenFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* probes = static_cast<Probes*>(sqlite3_user_data(ctx));
  auto* cache = static_cast<Cache*>(sqlite3_get_auxdata(ctx, 0));
  if (cache == nullptr) {
    cache = new Cache;
    cache->probes = probes;
    sqlite3_set_auxdata(ctx, 0, cache, [](void* p) { delete static_cast<Cache*>(p); });
    // SQLite keeps auxiliary data only for a constant argument; it may also
    // drop it at once, and then there is no cache.
    cache = static_cast<Cache*>(sqlite3_get_auxdata(ctx, 0));
  }
  Probe& probe = probes->pending.emplace_back();
  probe.site = sqlite3_value_int64(argv[0]);
  probe.cache = cache;
  std::string local;
  std::string& key = cache != nullptr ? cache->scratch : local;
  key.clear();
  for (int i = 1; i < argc; ++i) appendKey(key, argv[i]);
  if (cache != nullptr) {
    if (auto it = cache->values.find(key); it != cache->values.end()) {
      probe.found = it->second;
      return sqlite3_result_int(ctx, 1);
    }
    probe.key = key;
  }
  sqlite3_result_int(ctx, 0);
}

// The latest probe, taken; null (with an error) when it is not this
// site's. Valid until the next probe.
Probe* takeProbe(sqlite3_context* ctx, sqlite3_value* site, Probe& taken) {
  auto* probes = static_cast<Probes*>(sqlite3_user_data(ctx));
  if (probes->pending.empty() || probes->pending.back().site != sqlite3_value_int64(site)) {
    sqlite3_result_error(ctx, "ORA-00600: internal error code, arguments: [sub-query cache], [no probe]", -1);
    return nullptr;
  }
  taken = std::move(probes->pending.back());
  probes->pending.pop_back();
  return &taken;
}

// ora_sq_kept(site): the value the latest probe found.
void keptFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Probe taken;
  const Probe* probe = takeProbe(ctx, argv[0], taken);
  if (probe == nullptr) return;
  if (probe->found == nullptr) {
    sqlite3_result_error(ctx, "ORA-00600: internal error code, arguments: [sub-query cache], [no value]", -1);
    return;
  }
  sqlite3_result_value(ctx, probe->found);
}

// ora_sq_keep(site, value): the sub-query's value, kept under the latest
// probe's outer values.
void keepFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Probe taken;
  Probe* probe = takeProbe(ctx, argv[0], taken);
  if (probe == nullptr) return;
  Cache* cache = probe->cache;
  // The key, the value and about 64 bytes of the map's own per entry.
  const std::size_t bytes = probe->key.size() + static_cast<std::size_t>(sqlite3_value_bytes(argv[1])) + 64;
  if (cache != nullptr && cache->values.size() < Cache::kMaximumEntries &&
      cache->bytes + bytes <= Cache::kMaximumBytes) {
    if (sqlite3_value* copy = sqlite3_value_dup(argv[1])) {
      auto [it, inserted] = cache->values.emplace(std::move(probe->key), copy);
      if (inserted) {
        cache->bytes += bytes;
      } else {
        sqlite3_value_free(copy);
      }
    }
  }
  sqlite3_result_value(ctx, argv[1]);
}

}  // namespace

void registerSubqueryCache(sqlite3* connection) {
  auto* probes = new Probes;
  // Not deterministic: each call reads or changes the probes.
  sqlite3_create_function_v2(connection, "ora_sq_seen", -1, SQLITE_UTF8, probes, seenFn, nullptr, nullptr,
                             [](void* p) { delete static_cast<Probes*>(p); });
  sqlite3_create_function_v2(connection, "ora_sq_kept", 1, SQLITE_UTF8, probes, keptFn, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(connection, "ora_sq_keep", 2, SQLITE_UTF8, probes, keepFn, nullptr, nullptr, nullptr);
}

}  // namespace oradb
