#pragma once

#include <QString>

// The two files the history can be exported as.
enum class ExportFormat { txt, csv };

// "txt" or "csv": the suggested file's extension.
QString exportFormatExtension(ExportFormat format);
