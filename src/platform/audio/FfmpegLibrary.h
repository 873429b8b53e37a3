#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

// Every FFmpeg function Quelvox calls, by the library that holds it.
#define QUELVOX_FFMPEG_FUNCTIONS(X)                                                                          \
    X(avutil, av_channel_layout_copy)                                                                          \
    X(avutil, av_channel_layout_default)                                                                       \
    X(avutil, av_channel_layout_uninit)                                                                        \
    X(avutil, av_frame_alloc)                                                                                  \
    X(avutil, av_frame_free)                                                                                   \
    X(avutil, av_frame_get_buffer)                                                                             \
    X(avutil, av_frame_make_writable)                                                                          \
    X(avutil, av_frame_unref)                                                                                  \
    X(avutil, av_log_format_line2)                                                                             \
    X(avutil, av_log_set_callback)                                                                             \
    X(avutil, av_opt_set_double)                                                                               \
    X(avutil, av_rescale)                                                                                      \
    X(avutil, av_rescale_q)                                                                                    \
    X(avutil, av_strerror)                                                                                     \
    X(swresample, swr_alloc_set_opts2)                                                                         \
    X(swresample, swr_convert)                                                                                 \
    X(swresample, swr_free)                                                                                    \
    X(swresample, swr_get_out_samples)                                                                         \
    X(swresample, swr_init)                                                                                    \
    X(avcodec, av_packet_alloc)                                                                                \
    X(avcodec, av_packet_free)                                                                                 \
    X(avcodec, av_packet_rescale_ts)                                                                           \
    X(avcodec, av_packet_unref)                                                                                \
    X(avcodec, avcodec_alloc_context3)                                                                         \
    X(avcodec, avcodec_find_encoder)                                                                           \
    X(avcodec, avcodec_flush_buffers)                                                                          \
    X(avcodec, avcodec_free_context)                                                                           \
    X(avcodec, avcodec_open2)                                                                                  \
    X(avcodec, avcodec_parameters_from_context)                                                                \
    X(avcodec, avcodec_parameters_to_context)                                                                  \
    X(avcodec, avcodec_receive_frame)                                                                          \
    X(avcodec, avcodec_receive_packet)                                                                         \
    X(avcodec, avcodec_send_frame)                                                                             \
    X(avcodec, avcodec_send_packet)                                                                            \
    X(avformat, av_find_best_stream)                                                                           \
    X(avformat, av_guess_format)                                                                               \
    X(avformat, av_interleaved_write_frame)                                                                    \
    X(avformat, av_read_frame)                                                                                 \
    X(avformat, av_seek_frame)                                                                                 \
    X(avformat, av_write_trailer)                                                                              \
    X(avformat, avformat_alloc_output_context2)                                                                \
    X(avformat, avformat_close_input)                                                                          \
    X(avformat, avformat_find_stream_info)                                                                     \
    X(avformat, avformat_free_context)                                                                         \
    X(avformat, avformat_new_stream)                                                                           \
    X(avformat, avformat_open_input)                                                                           \
    X(avformat, avformat_write_header)                                                                         \
    X(avformat, avio_closep)                                                                                   \
    X(avformat, avio_open)

// FFmpeg's libraries, opened the first time a sound file is read or written. Linked in, they and the
// hundred codec libraries behind them would be mapped and relocated at every start of Quelvox, for a
// part it needs only when it converts, imports or plays back a recording.
struct FfmpegLibrary {
#define QUELVOX_FFMPEG_POINTER(library, function) decltype(&::function) function = nullptr;
    QUELVOX_FFMPEG_FUNCTIONS(QUELVOX_FFMPEG_POINTER)
#undef QUELVOX_FFMPEG_POINTER

    // The functions, loaded once for the whole process; nothing when a library or a function is missing
    // (the reason is logged once). Any thread.
    static const FfmpegLibrary* load();
};
