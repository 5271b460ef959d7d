// One update run, shared by every front end: the catalogue fetched over
// HTTPS unless the kept copy is current, and converted while it arrives
// through the core's RunConversion. Front ends word the typed outcome and
// answer the hooks; nothing here is shown to the user as it is.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "catalogue_location.h"
#include "conversion_run.h"
#include "decompressing_input.h"
#include "file_layer.h"
#include "selection.h"

namespace tarnwick {

/// The catalogue's address when TARNWICK_URL names no other.
inline constexpr const char* kDefaultCatalogueUrl = kCatalogueUrl;

/// Reads an environment variable; empty when it is not set.
using VariableReader = std::function<std::string(const char* name)>;

/// The address to fetch: TARNWICK_URL when set and not empty, else the default.
std::string CatalogueUrl(const VariableReader& variable);

/// `url` as it may be shown or written down: without its user information
/// ("https://user:secret@host/x" gives "https://host/x").
std::string ShownAddress(const std::string& url);

/// The folder for kept copies: $XDG_CACHE_HOME/tarnwick when that is an
/// absolute path, else ~/.cache/tarnwick (HOME, else the account's home);
/// empty when there is no home at all.
std::string DefaultCacheFolder(const VariableReader& variable);

/// What one update run does.
struct UpdateRequest {
  std::string url = kDefaultCatalogueUrl;  ///< https:// only
  std::string outputDir;                   ///< absolute; the pair is written here
  std::string cacheFolder;                 ///< where copies are kept; empty: none kept
  std::string caBundle;                    ///< certificates to trust; empty: the system's
  std::string userAgent;
  long connectTimeoutSeconds = 30;
  long stallTimeoutSeconds = 60;  ///< the transfer ends when nothing arrives for this long
  std::uint64_t maxRecords = kDefaultMaxRecords;
  std::uint64_t maxBytes = std::uint64_t{2} << 30;  ///< a larger download is refused
  FileSystem* files = nullptr;                      ///< nullptr: the computer's own
  /// The objects written. The kept copy is always the whole catalogue; a
  /// pair made with another selection is made again from it.
  Selection selection;
};

/// Fills `request` from the environment: TARNWICK_URL, the cache folder,
/// CURL_CA_BUNDLE (else SSL_CERT_FILE), TARNWICK_CONNECT_TIMEOUT,
/// TARNWICK_STALL_TIMEOUT (whole seconds from 1) and TARNWICK_MAX_RECORDS
/// (a whole number from 1). Returns the name of the first variable whose
/// value is not such a number, else empty; that variable is left at its default.
std::string ConfigureFromEnvironment(UpdateRequest& request, const VariableReader& variable);

/// How far the run is: while downloading, the bytes received of the body's
/// announced size; while converting a kept copy, the bytes read of its size.
struct UpdateProgress {
  bool downloading = true;
  std::uint64_t bytes = 0;
  std::int64_t total = -1;    ///< -1: not known
  double bytesPerSecond = 0;  ///< 0 until it can be told
  double secondsLeft = -1;    ///< -1: not known
  bool finished = false;      ///< the last report of this phase
};

/// What the run warns of and still goes on.
enum class UpdateWarningKind {
  CacheNotUsable,  ///< `path` is the cache folder; `cacheProblem` or `systemError` says why
  CopyNotKept,     ///< the update is done but the download was not kept; `systemError` says why
  Conversion,      ///< what the conversion tells on its way, `event` about `path`
};

/// Why the cache folder is not used, for CacheNotUsable.
enum class CacheRefusal { CannotOpen, NotOwned, OpenToOthers, ForeignLink, CannotWrite };

struct UpdateWarning {
  UpdateWarningKind kind = UpdateWarningKind::Conversion;
  std::string path;
  CacheRefusal cacheProblem = CacheRefusal::CannotOpen;
  int systemError = 0;
  RunEvent event = RunEvent::PairRepaired;
};

/// The front end's side of a run. Every hook but Cancelled() is called on
/// the thread that called RunUpdate.
class UpdateHooks {
 public:
  virtual ~UpdateHooks() = default;
  /// Whether the existing output `path` may be replaced.
  virtual bool AskOverwrite(const std::string& path, OutputFile which) = 0;
  /// A few times a second while the run reads.
  virtual void Progress(const UpdateProgress& /*progress*/) {}
  /// Polled often (at least every 100 ms), also from the transfer's thread: true ends
  /// the run with Cancelled, leaving the pair and the kept copy as they were.
  virtual bool Cancelled() const noexcept { return false; }
  virtual void Warn(const UpdateWarning& /*warning*/) {}
  /// A temporary file of the run appeared (true) or went (false), for front
  /// ends that remove temporaries when a signal ends the process.
  virtual void Temporary(const std::string& /*path*/, bool /*exists*/) {}
};

/// How a run ended.
enum class UpdateResult {
  UpToDate,        ///< the server has nothing newer and the pair came from the kept copy,
                   ///< with the same selection
  Converted,       ///< the conversion ran: `conversion` tells how it ended
  NetworkFailure,  ///< `network` tells why; nothing written, nothing kept
  FileFailure,     ///< a read, write or move failed: `file`
  Cancelled,       ///< the pair and the kept copy are as they were
};

/// Why a download failed.
enum class NetworkFailureKind {
  Connection,       ///< no connection, or it broke
  Tls,              ///< certificate or TLS handshake
  HttpStatus,       ///< `httpStatus` is the server's answer
  Stall,            ///< nothing arrived for the stall timeout
  SizeLimit,        ///< larger than `limit` bytes
  RedirectRefused,  ///< redirected away from https://, or too often
  Incomplete,       ///< the body ended early, or without a whole last line
};

struct NetworkFailure {
  NetworkFailureKind kind = NetworkFailureKind::Connection;
  long httpStatus = 0;
  std::uint64_t limit = 0;  ///< SizeLimit: bytes; Stall: seconds
  std::string detail;       ///< the library's own words, in English, for the curious
};

/// A FileException's data, kept after the exception is gone.
struct FileFailure {
  FileCause cause = FileCause::Generic;
  std::string path;
  int systemError = 0;
  FileProblem problem = FileProblem::None;
  std::uint64_t number = 0;       ///< FileException::Number()
  std::vector<std::string> kept;  ///< FileException::Kept()
};

struct UpdateOutcome {
  UpdateResult result = UpdateResult::Converted;
  std::string address;  ///< the address as shown (no user information)
  /// The catalogue's Last-Modified (the kept copy's for UpToDate), as the
  /// server wrote it; empty when unknown.
  std::string lastModified;
  std::string input;          ///< the catalogue's name in the run: the address or the kept copy
  bool fromKeptCopy = false;  ///< converted from the kept copy, nothing downloaded
  ConversionOutcome conversion;
  InputSummary read;  ///< what the catalogue was: format, bytes taken and handed on
  NetworkFailure network;
  FileFailure file;
};

/// The whole update. Never throws for a failure of the network, the files
/// or the cache; only a failure to allocate leaves as an exception.
UpdateOutcome RunUpdate(const UpdateRequest& request, UpdateHooks& hooks);

}  // namespace tarnwick
