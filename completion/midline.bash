# bash completion for midline                              -*- shell-script -*-

# Sets COMPREPLY to the files whose names begin with $1.
_midline_files() {
  compopt -o filenames 2>/dev/null
  local IFS=$'\n'
  COMPREPLY=($(compgen -f -- "$1"))
}

# Completes the long options, the values of those that take a word, the short
# options in each of their forms, and file names.
_midline() {
  local cur=${COMP_WORDS[COMP_CWORD]} option= lead= i
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == -- ]]; then
      _midline_files "$cur" # every argument after "--" is a file
      return
    fi
  done

  ((COMP_CWORD > 0)) && option=${COMP_WORDS[COMP_CWORD - 1]}
  if [[ $cur == --*=* ]]; then # one word: each value keeps the option in front
    option=${cur%%=*} lead=${cur%%=*}= cur=${cur#*=}
  elif [[ $cur == = ]]; then # readline split the word at "=": the value follows it
    cur=
  elif [[ $option == = ]] && ((COMP_CWORD > 1)); then
    option=${COMP_WORDS[COMP_CWORD - 2]}
  fi

  local values
  case $option in
  --blocks) values='none paragraph range' ;;
  --align) values='centre center right' ;;
  --margin) values='text' ;; # or a number
  --count) values='all' ;;   # or a number
  --width | --start) values='' ;;
  *)
    if [[ $cur == -?* ]]; then
      COMPREPLY=($(compgen -W '--width= --margin= --start= --count= --terminal --no-terminal
        --utf8 --bytes --locale --wide-ambiguous --narrow-ambiguous --escapes --no-escapes
        --clusters --no-clusters --blocks= --align= --quiet --no-quiet --help --version --
        -l -i -ii -s -n -t -t0 -t1 -u -u0 -u1 -a -a1 -a2 -e -e0 -e1 -g -g0 -g1
        -b -b0 -b1 -b2 -r -r0 -r1 -q -q0 -q1 -x -h' -- "$cur"))
      # An option that takes its value after "=" is not finished with a blank.
      if [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]]; then
        compopt -o nospace 2>/dev/null
      fi
    else
      _midline_files "$cur"
    fi
    return
    ;;
  esac
  COMPREPLY=($(compgen -P "$lead" -W "$values" -- "$cur"))
}
complete -F _midline midline
