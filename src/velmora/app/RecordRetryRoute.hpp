#pragma once

namespace velmora {

/// The record action the storage alert and the status menu offer.
enum class RecordRetryRoute { reopen, loadFromDisk, retrySave };

} // namespace velmora
