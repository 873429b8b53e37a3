# The values a build of Quelvox is configured with. Each is checked here, so that a wrong one stops the
# configuration instead of shipping a program that fails at run time.
#   -DQUELVOX_BUILD_NUMBER=57 -DQUELVOX_UPDATE_FEED_URL=https://example.org/appcast.xml ...

set(QUELVOX_BUILD_NUMBER "1" CACHE STRING
    "The build number: a positive integer that grows with every release (updates are compared by it)")
set(QUELVOX_UPDATE_FEED_URL "" CACHE STRING
    "https address of the update feed, the default of the UpdateFeedURL setting (empty: no update checks)")
set(QUELVOX_UPDATE_PUBLIC_KEY "" CACHE STRING
    "Ed25519 public key that signs update archives, base64 of its 32 bytes (empty: updates are never installed)")
set(QUELVOX_FEEDBACK_URL "" CACHE STRING
    "https address whose path is /submit that receives feedback (empty: feedback cannot be sent)")
set(QUELVOX_WEBSITE_URL "https://quelvox.com" CACHE STRING
    "https address of the product website, without a path (empty: no website links)")
set(QUELVOX_SUPPORT_EMAIL "" CACHE STRING "The support mail address (empty: no support link)")

function(quelvox_require_match variable pattern what)
    if(NOT "${${variable}}" STREQUAL "" AND NOT "${${variable}}" MATCHES "${pattern}")
        message(FATAL_ERROR "${variable} must be ${what}; it is \"${${variable}}\"")
    endif()
endfunction()

if(NOT QUELVOX_BUILD_NUMBER MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "QUELVOX_BUILD_NUMBER must be a positive integer; it is \"${QUELVOX_BUILD_NUMBER}\"")
endif()
set(_host "[A-Za-z0-9.-]+(:[0-9]+)?")
quelvox_require_match(QUELVOX_UPDATE_FEED_URL "^https://${_host}/[^ \"\\\\]*$" "an https address with a path")
quelvox_require_match(QUELVOX_UPDATE_PUBLIC_KEY "^[A-Za-z0-9+/]+=$" "the base64 of 32 bytes")
string(LENGTH "${QUELVOX_UPDATE_PUBLIC_KEY}" _key_length)
if(NOT _key_length EQUAL 0 AND NOT _key_length EQUAL 44)
    message(FATAL_ERROR "QUELVOX_UPDATE_PUBLIC_KEY must be the base64 of 32 bytes (44 characters)")
endif()
quelvox_require_match(QUELVOX_FEEDBACK_URL "^https://${_host}/submit$" "an https address whose path is /submit")
quelvox_require_match(QUELVOX_WEBSITE_URL "^https://${_host}$" "an https address without a path")
quelvox_require_match(QUELVOX_SUPPORT_EMAIL "^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+$" "a mail address")
