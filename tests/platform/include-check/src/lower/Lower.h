#pragma once

struct Lower {};
