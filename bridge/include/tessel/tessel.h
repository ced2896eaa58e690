#pragma once

// Everything a program or module of the bridge uses, in one include.

#include "tessel/argv.h"
#include "tessel/base.h"
#include "tessel/bridge.h"
#include "tessel/channel.h"
#include "tessel/config.h"
#include "tessel/crypt.h"
#include "tessel/datas.h"
#include "tessel/instance.h"
#include "tessel/logger.h"
#include "tessel/mempool.h"
#include "tessel/pktpool.h"
#include "tessel/utils.h"
#include "tessel/value.h"
